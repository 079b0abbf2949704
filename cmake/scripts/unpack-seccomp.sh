#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# Unpacks another architecture's libseccomp, its Debian packages
# libseccomp-dev and libseccomp2, into FOLDER:
#
#   bash cmake/scripts/unpack-seccomp.sh ARCH FOLDER
#
# for a target whose -dev package cannot be installed beside this machine's
# own (s390x). The toolchain files take FOLDER as DRAVELIN_SECCOMP_ROOT
# (cmake/toolchains/linux-cross.cmake); the target's programs find libseccomp.so.2 in
# its usr/lib/<triplet> when they run under qemu-user here. A FOLDER that
# holds both already is left as it is. Needs apt-get, with ARCH added
# (dpkg --add-architecture ARCH), and dpkg-deb.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: unpack-seccomp.sh ARCH FOLDER" >&2
    exit 2
fi
arch=$1
root=$2

unpacked() {  # the header, the archive, the shared library and its link
    local library
    [ -f "$root/usr/include/seccomp.h" ] || return 1
    for library in libseccomp.a libseccomp.so libseccomp.so.2; do
        compgen -G "$root/usr/lib/*/$library" >/dev/null || return 1
    done
}
unpacked && exit 0

for tool in apt-get dpkg-deb; do
    if ! command -v $tool >/dev/null; then
        echo "unpack-seccomp: $tool is missing" >&2
        exit 1
    fi
done
debs=$(mktemp -d)
trap 'rm -rf "$debs"' EXIT
# apt's notes (such as its download running as root) are shown on failure.
(cd "$debs" && apt-get download -qq "libseccomp-dev:$arch" "libseccomp2:$arch") >"$debs/log" 2>&1 || {
    cat "$debs/log" >&2
    echo "unpack-seccomp: apt-get download libseccomp-dev:$arch libseccomp2:$arch failed" \
        "(is $arch added with dpkg --add-architecture?)" >&2
    exit 1
}
mkdir -p "$root"
for deb in "$debs"/libseccomp*.deb; do
    dpkg-deb -x "$deb" "$root"
done
unpacked || { echo "unpack-seccomp: $root lacks libseccomp after unpacking" >&2; exit 1; }
