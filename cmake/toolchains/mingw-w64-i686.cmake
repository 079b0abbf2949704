# SPDX-License-Identifier: BSD-2-Clause
# Cross-builds tresk.exe and vondle.exe for 32-bit Windows, the Windows
# that also runs MS-DOS programs, with Debian's mingw-w64 compiler
# (g++-mingw-w64-i686). The programs run on 64-bit Windows too:
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DRAVELIN_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
