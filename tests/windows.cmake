# SPDX-License-Identifier: BSD-2-Clause
# The tests of a Windows build tree, 64-bit or 32-bit. They run on this
# machine through CMAKE_CROSSCOMPILING_EMULATOR (wine, set by
# cmake/mingw-w64-common.cmake); the golden tests of the Windows programs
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
