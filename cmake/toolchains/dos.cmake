# SPDX-License-Identifier: BSD-2-Clause
# Builds TRESK.EXE and VONDLE.EXE for MS-DOS (3.3 and later, FreeDOS,
# DOSBox) on a 386 or later, with Debian's i686-linux-gnu compiler:
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/dos.cmake
#   cmake --build build-dos
# -m16 makes real-mode code that reaches 32-bit registers through operand
# size prefixes. Nothing of Debian's i386 libraries may be linked (their
# code is 32-bit protected-mode code), so host/dos/ brings the start-up and
# the part of the C library the programs use; host/dos/dos.ld lays out the
# one 64 KiB segment and writes the MZ header.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(DRAVELIN_DOS ON CACHE BOOL "Build the MS-DOS programs" FORCE)

# No exceptions, no run-time type information, no thread-safe statics and
# no unwind tables: none of them has a run-time here. No stack protector
# (it would need a canary in a segment register) and no position-independent
# code (the image is linked at one address).
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -fno-exceptions -fno-rtti -fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables -fno-threadsafe-statics -U_FORTIFY_SOURCE -ffunction-sections -fdata-sections -Os")
# Small before fast, in every build type: everything shares the segment
# with the two 16383-byte buffers of the comparison, and the code of -O2 or
# -O3 leaves them no room. -Os also ends the common flags above, for a
# build type of none or of a name of its own. So the build types differ
# only in -g and NDEBUG, and the linker's image keeps no debug information.
# (Cache entries: set here, before the compiler's defaults are read, they
# are the defaults.)
set(CMAKE_CXX_FLAGS_DEBUG "-Os -g" CACHE STRING "Flags of a Debug build")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags of a Release build")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-Os -g -DNDEBUG" CACHE STRING "Flags of a RelWithDebInfo build")
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Os -DNDEBUG" CACHE STRING "Flags of a MinSizeRel build")
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "Build type")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -static -Wl,--gc-sections")

# The compiler checks build libraries, since no program links without
# host/dos/.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
