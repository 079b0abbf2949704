# SPDX-License-Identifier: BSD-2-Clause
# Cross-builds tresk.exe and vondle.exe for 64-bit Windows with Debian's
# mingw-w64 compiler (g++-mingw-w64-x86-64):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DRAVELIN_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
