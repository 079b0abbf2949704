#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The whole native suite on the other Linux architectures: for each of
# i386, arm64, armhf and s390x, build-<arch> is cross-built by its preset
# (cmake/toolchains/linux-<arch>.cmake; Release, confinement on) and
# CTest runs it there: i386 directly on this x86-64 kernel (where its
# ia32 emulation is on; else as the others), the others under qemu-user, which runs no seccomp filter, so their confinement tests
# report themselves skipped (the real kernels are booted under qemu-system
# by tests/arch/boot_kernels.sh, run at the end where it exists).
# One line per architecture gives its passed and skipped tests and time.
source "$(dirname "$0")/../support/stage.sh" architectures

# The target's libseccomp for s390x: its -dev package cannot be installed
# beside this machine's packages, so both packages are unpacked here.
s390x_root="$PWD/build-deps/s390x"
unpack_s390x_seccomp() {
    bash cmake/scripts/unpack-seccomp.sh s390x "$s390x_root" >/dev/null 2>&1
}

source tests/support/architectures.sh

# missing_libraries ARCH TRIPLET: what this machine lacks of ARCH's own
# libraries, or nothing: packages of another architecture, which a mirror
# whose other architectures lag behind this machine's libc cannot install.
missing_libraries() {
    local arch=$1 triplet=$2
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

# The suite's GoogleTest is built for each architecture from its sources.
if [ ! -f /usr/src/googletest/CMakeLists.txt ]; then
    skip "the stage" "GoogleTest's sources are missing (Debian: googletest)"
    exit 0
fi
failed=()
usable_architectures missing_libraries
for entry in "${usable[@]}"; do
    IFS=: read -r arch _ emulator <<<"$entry"
    # The architecture's preset, in build-<arch>: Release, confined (s390x's
    # libseccomp from $s390x_root).
    build="build-$arch"
    start=$SECONDS
    log="$build/architecture-tests.log"
    rm -f "$log"
    configure=(-DDRAVELIN_TESTS=ON)
    [ "$arch" != i386 ] || configure+=(-DDRAVELIN_EMULATOR="$emulator")
    if cmake --preset "$arch" "${configure[@]}" >/dev/null &&
        cmake --build --preset "$arch" -j"$jobs" >"$build/build.log" 2>&1 &&
        ctest --preset "$arch" -j"$jobs" >"$log" 2>&1; then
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
