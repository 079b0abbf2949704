# SPDX-License-Identifier: BSD-2-Clause
# Cross-builds tresk.exe and vondle.exe for 64-bit Windows with Debian's
# mingw-w64 compiler:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DRAVELIN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DRAVELIN_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${DRAVELIN_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${DRAVELIN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DRAVELIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs are single files that run on a bare Windows: no libgcc,
# libstdc++ or winpthread DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Built programs run on this machine under wine, which is how CTest starts
# the cross-built tests. Kept in the cache, where a native test tree that
# runs these programs finds it too.
find_program(DRAVELIN_WINE NAMES wine)
if(DRAVELIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DRAVELIN_WINE} CACHE FILEPATH
      "Runs the Windows programs on the build machine")
endif()
