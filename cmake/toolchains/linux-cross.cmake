# SPDX-License-Identifier: BSD-2-Clause
# What the Linux toolchain files share: Debian's cross compiler for
# DRAVELIN_TRIPLET, its C library in /usr/<triplet>, the target's
# libseccomp from Debian's multiarch packages, and the programs run on
# this machine through DRAVELIN_EMULATOR (empty: they run natively).
#
# DRAVELIN_SECCOMP_ROOT (cache, optional): a folder that holds the target's
# libseccomp unpacked from its Debian packages (dpkg-deb -x of
# libseccomp-dev and libseccomp2), for a target whose -dev package cannot
# be installed beside this machine's own (s390x). Its usr/lib/<triplet>
# and usr/include are then searched instead of /usr/lib/<triplet>.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${DRAVELIN_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${DRAVELIN_TRIPLET}-g++)

set(DRAVELIN_SECCOMP_ROOT "${DRAVELIN_SECCOMP_ROOT}" CACHE PATH
    "Folder with the target's libseccomp unpacked from its Debian packages (empty: multiarch /usr)")

# The target's headers and libraries: its C library under /usr/<triplet>,
# everything else where multiarch puts it (/usr/lib/<triplet>), which the
# second search of BOTH finds; the build machine's own libraries live in
# /usr/lib/<its triplet>, which that search never visits.
set(CMAKE_FIND_ROOT_PATH /usr/${DRAVELIN_TRIPLET} ${DRAVELIN_SECCOMP_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the target's .pc files only; from an unpacked root, the
# paths they name are taken inside that root.
set(ENV{PKG_CONFIG_LIBDIR}
    "${DRAVELIN_SECCOMP_ROOT}/usr/lib/${DRAVELIN_TRIPLET}/pkgconfig:${DRAVELIN_SECCOMP_ROOT}/usr/share/pkgconfig")
if(DRAVELIN_SECCOMP_ROOT)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "${DRAVELIN_SECCOMP_ROOT}")
else()
  unset(ENV{PKG_CONFIG_SYSROOT_DIR})
endif()

# CTest, test discovery and the golden tests start the target's programs
# through qemu-user, which finds the target's loader under -L. The C
# library must come from beside that loader too: the loader would
# otherwise follow this machine's ld.so.cache to a multiarch libc6 of
# another release, and a loader and libc of different releases break
# (a forked child spins for ever).
if(DRAVELIN_EMULATOR)
  find_program(DRAVELIN_QEMU NAMES ${DRAVELIN_EMULATOR})
  if(DRAVELIN_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DRAVELIN_QEMU} -L /usr/${DRAVELIN_TRIPLET}
        -E LD_LIBRARY_PATH=/usr/${DRAVELIN_TRIPLET}/lib)
  endif()
endif()
