# SPDX-License-Identifier: BSD-2-Clause
# Cross-builds the programs and their tests for IBM Z Linux (s390x, big
# endian) with Debian's s390x-linux-gnu compiler; CTest runs them under
# qemu-s390x. libseccomp-dev:s390x cannot be installed beside this
# machine's packages, so its packages are unpacked into a folder named by
# DRAVELIN_SECCOMP_ROOT (see cmake/toolchains/linux-cross.cmake):
#   bash cmake/scripts/unpack-seccomp.sh s390x build-deps/s390x
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-s390x.cmake \
#         -DDRAVELIN_SECCOMP_ROOT="$PWD/build-deps/s390x"
# Without it the programs are built unconfined (or configure with
# -DDRAVELIN_SECCOMP=OFF to say so).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(DRAVELIN_TRIPLET s390x-linux-gnu)
set(DRAVELIN_EMULATOR qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
