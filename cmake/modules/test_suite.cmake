# SPDX-License-Identifier: BSD-2-Clause
# Whether this tree builds the test suite: DRAVELIN_TESTS is AUTO (built
# where its library is found), ON (configure stops without it) or OFF;
# decided at every configure, so a tree configured before the library was
# installed builds the suite at its next one. Sets DRAVELIN_SUITE ON or
# OFF and says which in one line. The programs never need the library.
#
# The library: GoogleTest as installed (Debian: libgtest-dev); for another
# Linux architecture, GoogleTest built from Debian's sources (googletest,
# see tests/CMakeLists.txt); a Windows tree's tests need none.
dravelin_auto_option(DRAVELIN_TESTS tests_asked)

set(DRAVELIN_SUITE OFF)
if(tests_asked STREQUAL "OFF")
  message(STATUS "Tests: off, DRAVELIN_TESTS=OFF")
  return()
endif()
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(DRAVELIN_SUITE ON)
  message(STATUS "Tests: on, the ${CMAKE_SYSTEM_NAME} tree's own (no GoogleTest needed)")
  return()
endif()
if(CMAKE_CROSSCOMPILING)
  set(library "GoogleTest's sources in /usr/src/googletest")
  set(package googletest)
  if(EXISTS /usr/src/googletest/CMakeLists.txt)
    set(DRAVELIN_SUITE ON)
  endif()
else()
  set(library GoogleTest)
  set(package libgtest-dev)
  find_package(GTest QUIET)
  if(GTest_FOUND)
    set(DRAVELIN_SUITE ON)
  endif()
endif()
if(DRAVELIN_SUITE)
  message(STATUS "Tests: on, ${library} found")
elseif(tests_asked STREQUAL "ON")
  message(FATAL_ERROR "DRAVELIN_TESTS=ON: the test suite needs ${library}, which is not found "
                      "(Debian: ${package}); install it, or configure with -DDRAVELIN_TESTS=AUTO "
                      "to build the programs alone")
else()
  message(STATUS "Tests: off, ${library} not found (Debian: ${package}); the programs are built without them")
endif()
