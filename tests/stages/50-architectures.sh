#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The whole native suite on the other Linux architectures: for each of
# i386, arm64, armhf and s390x, build-<arch> is cross-built with its
# toolchain file (cmake/linux-<arch>.cmake; Release, confinement on) and
# CTest runs it there: i386 directly on this x86-64 kernel, the others
# under qemu-user, which runs no seccomp filter, so their confinement tests
# report themselves skipped (the real kernels are booted under qemu-system
# by tests/arch/boot_kernels.sh, run at the end where it exists).
# One line per architecture gives its passed and skipped tests and time.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)

# The target's libseccomp for s390x: its -dev package cannot be installed
# beside this machine's packages, so both packages are unpacked here.
s390x_root="$PWD/build-deps/s390x"
unpack_s390x_seccomp() {
    bash cmake/unpack-seccomp.sh s390x "$s390x_root" >/dev/null 2>&1
}

source tests/support/architectures.sh

# missing ARCH TRIPLET EMULATOR: what this machine lacks to build and run
# ARCH, or nothing.
missing() {
    local arch=$1 triplet=$2 emulator=$3 tools
    tools=$(missing_tools "$triplet" "$emulator")
    [ -z "$tools" ] || { echo "$tools"; return; }
    case $arch in
    s390x)
        unpack_s390x_seccomp ||
            echo "libseccomp for s390x (apt-get download libseccomp-dev:s390x libseccomp2:s390x failed)"
        ;;
    i386)
        [ -f /usr/lib/i386-linux-gnu/pkgconfig/libseccomp.pc ] ||
            { echo "libseccomp for i386 (Debian: libseccomp-dev:i386)"; return; }
        # Run directly, its programs load this machine's i386 libraries.
        [ -e /usr/lib/i386-linux-gnu/libstdc++.so.6 ] ||
            echo "libstdc++ for i386 (Debian: libstdc++6:i386)"
        ;;
    *)
        [ -f "/usr/lib/$triplet/pkgconfig/libseccomp.pc" ] ||
            echo "libseccomp for $arch (Debian: libseccomp-dev:$arch)"
        ;;
    esac
}

failed=()
for entry in "${architectures[@]}"; do
    IFS=: read -r arch triplet emulator <<<"$entry"
    lack=$(missing "$arch" "$triplet" "$emulator")
    if [ -n "$lack" ]; then
        echo "$arch: skipped, $lack is missing"
        continue
    fi
    build="build-$arch"
    start=$SECONDS
    options=(-DCMAKE_BUILD_TYPE=Release -DDRAVELIN_SECCOMP=ON)
    if [ ! -f "$build/CMakeCache.txt" ]; then
        options+=(-DCMAKE_TOOLCHAIN_FILE=cmake/linux-$arch.cmake)
    fi
    if [ "$arch" = s390x ]; then
        options+=(-DDRAVELIN_SECCOMP_ROOT="$s390x_root")
    fi
    log="$build/architecture-tests.log"
    rm -f "$log"
    if cmake -S . -B "$build" "${options[@]}" >/dev/null &&
        cmake --build "$build" -j"$jobs" >"$build/build.log" 2>&1 &&
        ctest --test-dir "$build" --output-on-failure -j"$jobs" >"$log" 2>&1; then
        result=passed
    else
        result=FAILED
        failed+=("$arch")
        if [ -f "$log" ]; then
            grep -E 'Failed|\*\*\*' "$log" | head -n 40 || true
        else
            tail -n 20 "$build/build.log" 2>/dev/null || true
        fi
    fi
    read -r passed skipped < <(ctest_counts "$log")
    echo "$arch: $result, $passed passed, $skipped skipped, $((SECONDS - start)) s"
done

bash tests/arch/boot_kernels.sh
if [ ${#failed[@]} -gt 0 ]; then
    echo "architectures: failed on ${failed[*]} (logs: build-<arch>/architecture-tests.log)"
    exit 1
fi
