# SPDX-License-Identifier: BSD-2-Clause
# Cross-builds the programs and their tests for 32-bit x86 Linux with
# Debian's i686-linux-gnu compiler and libseccomp-dev:i386:
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-i386.cmake
# An x86-64 kernel runs them as they are, so no emulator is named and
# CTest starts them directly, confinement tests included. Where its ia32
# emulation is off, -DDRAVELIN_EMULATOR=qemu-i386 runs them under qemu-user
# (tests/support/architectures.sh decides).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DRAVELIN_TRIPLET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
