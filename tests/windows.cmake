# SPDX-License-Identifier: BSD-2-Clause
# The tests of a Windows build tree, 64-bit or 32-bit. They run on this
# machine through CMAKE_CROSSCOMPILING_EMULATOR (wine, set by
# cmake/toolchains/mingw-w64-common.cmake); the golden tests of the Windows programs
# run from a native tree instead (see DRAVELIN_WINDOWS_DIR in
# tests/CMakeLists.txt).
if(NOT WIN32)
  return()
endif()
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "No wine: the Windows host test is not run here")
  return()
endif()

add_executable(windows_host_test windows_host_test.cpp)
target_link_libraries(windows_host_test PRIVATE vondle_core)
# "*" must reach main as typed, not as the names of the files here.
add_test(NAME windows_host COMMAND windows_host_test "*")
set_tests_properties(windows_host PROPERTIES ENVIRONMENT WINEDEBUG=-all TIMEOUT 120
                     PASS_REGULAR_EXPRESSION "all host checks passed")

# The programs on a console, read back from its screen, and on command lines
# that only Windows can make. It finds them beside itself.
add_executable(windows_console_test windows_console_test.cpp)
target_link_options(windows_console_test PRIVATE -municode)
add_dependencies(windows_console_test tresk vondle)
add_test(NAME windows_console COMMAND windows_console_test)
# The fixtures' names in UTF-8 on this machine's disk, as wine reads them.
set_tests_properties(windows_console PROPERTIES ENVIRONMENT "WINEDEBUG=-all;LC_ALL=C.UTF-8"
                     TIMEOUT 120 PASS_REGULAR_EXPRESSION "all console checks passed")
