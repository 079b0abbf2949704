# SPDX-License-Identifier: BSD-2-Clause
# The DOS host: the start-up, the INT 21h calls, the streams and the part of
# the C library the programs use, all built with the programs' own flags;
# the programs link nothing else (no libc, libgcc or libstdc++).
set(dos ${CMAKE_CURRENT_SOURCE_DIR}/dos)

# Without optimisation the programs cannot link: libstdc++'s headers leave
# the code of std::allocator and its kind to the library, which is not
# linked here. The last -O of the flags counts, as with the compiler; none
# is -O0.
if(CMAKE_CONFIGURATION_TYPES)
  set(dos_build_types ${CMAKE_CONFIGURATION_TYPES})
else()
  set(dos_build_types "${CMAKE_BUILD_TYPE}")
endif()
foreach(type IN LISTS dos_build_types)
  string(TOUPPER "${type}" upper_type)
  set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${upper_type}}")
  string(REGEX MATCHALL "(^| )-O[^ ]*" levels "${flags}")
  list(POP_BACK levels level)
  string(STRIP "${level}" level)
  if(level STREQUAL "" OR level STREQUAL "-O0")
    # A leading blank keeps CMake from breaking the line.
    message(FATAL_ERROR " The DOS build of type '${type}' compiles without optimisation, which cannot link: give it -Os (every build type's default with cmake/toolchains/dos.cmake), or use -DCMAKE_BUILD_TYPE=MinSizeRel")
  endif()
endforeach()
add_library(dravelin_host STATIC
  output.cpp confine_none.cpp
  ${dos}/start.cpp ${dos}/dos_calls.cpp ${dos}/dos_stream.cpp ${dos}/host_dos.cpp
  ${dos}/command_line.cpp ${dos}/format.cpp ${dos}/heap.cpp ${dos}/compiler_helpers.cpp
  ${dos}/libc_stdio.cpp ${dos}/libc_string.cpp ${dos}/libc_support.cpp)
target_include_directories(dravelin_host PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} PRIVATE ${dos})
target_compile_definitions(dravelin_host PRIVATE DRAVELIN_DOS)
# The loops of memcpy and its kind must stay loops, not calls to themselves.
set_source_files_properties(${dos}/libc_string.cpp PROPERTIES
  COMPILE_OPTIONS "-fno-builtin;-fno-tree-loop-distribute-patterns")
target_link_options(dravelin_host INTERFACE -Wl,-T,${dos}/dos.ld -Wl,--build-id=none)
set_property(TARGET dravelin_host APPEND PROPERTY INTERFACE_LINK_DEPENDS ${dos}/dos.ld)
