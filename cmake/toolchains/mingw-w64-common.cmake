# SPDX-License-Identifier: BSD-2-Clause
# What the Windows toolchains share, for Debian's mingw-w64 compilers.
# Included by mingw-w64.cmake (64-bit) and mingw-w64-i686.cmake (32-bit)
# once they have set CMAKE_SYSTEM_PROCESSOR and DRAVELIN_MINGW_PREFIX, the
# compiler's target name.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${DRAVELIN_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${DRAVELIN_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${DRAVELIN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DRAVELIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs are single files that run on a bare Windows: no libgcc,
# libstdc++ or winpthread DLL beside them. The linker would stamp each
# program with the time it was linked; without it, one commit builds the
# same bytes every time (the Windows archive relies on that).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# Built programs run on this machine under wine, which is how CTest starts
# the cross-built tests. Kept in the cache, where a native test tree that
# runs these programs finds it too. Debian's wine starts 32-bit and 64-bit
# programs alike (the 32-bit ones need wine32).
find_program(DRAVELIN_WINE NAMES wine)
if(DRAVELIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DRAVELIN_WINE} CACHE FILEPATH
      "Runs the Windows programs on the build machine")
endif()
