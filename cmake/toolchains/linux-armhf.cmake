# SPDX-License-Identifier: BSD-2-Clause
# Cross-builds the programs and their tests for 32-bit Arm Linux (hard
# float) with Debian's arm-linux-gnueabihf compiler and
# libseccomp-dev:armhf; CTest runs them under qemu-arm:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-armhf.cmake
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(DRAVELIN_TRIPLET arm-linux-gnueabihf)
set(DRAVELIN_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
