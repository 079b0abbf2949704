# SPDX-License-Identifier: BSD-2-Clause
# The DOS host: the start-up, the INT 21h calls, the streams and the part of
# the C library the programs use, all built with the programs' own flags;
# the programs link nothing else (no libc, libgcc or libstdc++).
set(dos ${CMAKE_CURRENT_SOURCE_DIR}/dos)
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
