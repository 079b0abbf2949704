# SPDX-License-Identifier: BSD-2-Clause
# Cross-builds the programs and their tests for 64-bit Arm Linux with
# Debian's aarch64-linux-gnu compiler and libseccomp-dev:arm64; CTest runs
# them under qemu-aarch64:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-arm64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DRAVELIN_TRIPLET aarch64-linux-gnu)
set(DRAVELIN_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
