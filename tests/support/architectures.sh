# SPDX-License-Identifier: BSD-2-Clause
# The Linux architectures built beside this machine's, for the stages to
# source: `architectures` holds one ARCH:TRIPLET:EMULATOR entry each (the
# Debian name, the cross compiler's GNU triplet, the qemu-user program that
# runs its programs here; for i386, none where this kernel runs them,
# i386_emulator). usable_architectures needs tests/support/skips.sh
# sourced, and $stage.

# An x86-64 kernel runs i386 programs as they are, unless its ia32
# emulation is off (a boot option since Linux 6.7): then they run under
# qemu-user as the other architectures' do. Prints that emulator or
# nothing; the probe is a static program of the cross compiler's, which
# every kernel that runs i386 programs at all starts.
i386_emulator() {
    local probe
    command -v i686-linux-gnu-gcc >/dev/null || return 0
    probe=$(mktemp)
    if echo 'int main(void) { return 0; }' | i686-linux-gnu-gcc -static -x c -o "$probe" - 2>/dev/null &&
        ! "$probe" 2>/dev/null; then
        echo qemu-i386
    fi
    rm -f "$probe"
}

architectures=("i386:i686-linux-gnu:$(i386_emulator)" arm64:aarch64-linux-gnu:qemu-aarch64
    armhf:arm-linux-gnueabihf:qemu-arm s390x:s390x-linux-gnu:qemu-s390x)

# missing_tools TRIPLET EMULATOR: the first of the cross compiler and the
# emulator that this machine lacks, with its Debian package, or nothing.
missing_tools() {
    local triplet=$1 emulator=$2
    if ! command -v "$triplet-g++" >/dev/null; then
        echo "$triplet-g++ (Debian: g++-$triplet)"
    elif [ -n "$emulator" ] && ! command -v "$emulator" >/dev/null; then
        echo "$emulator (Debian: qemu-user)"
    fi
}

# usable_architectures MISSING_LIBRARIES [PART_OF]: into the array
# `usable`, the entries of `architectures` whose cross compiler and
# emulator (missing_tools) and whose own libraries this machine has; the
# stage's MISSING_LIBRARIES ARCH TRIPLET prints what it lacks of the
# latter, or nothing. Each other architecture is skipped with what it
# lacks: a tool by `skip`, a library by `skip_beyond_ci` (a mirror whose
# other architectures lag behind this machine's libc cannot install
# them), as the part PART_OF ARCH prints (ARCH itself without PART_OF).
usable_architectures() {
    local missing_libraries=$1 part_of=${2:-echo} entry arch triplet emulator lack
    usable=()
    for entry in "${architectures[@]}"; do
        IFS=: read -r arch triplet emulator <<<"$entry"
        lack=$(missing_tools "$triplet" "$emulator")
        if [ -n "$lack" ]; then
            skip "$("$part_of" "$arch")" "$lack is missing"
            continue
        fi
        lack=$("$missing_libraries" "$arch" "$triplet")
        if [ -n "$lack" ]; then
            skip_beyond_ci "$("$part_of" "$arch")" "$lack is missing"
            continue
        fi
        usable+=("$entry")
    done
}

# ctest_counts LOG: "PASSED SKIPPED" of the CTest run logged in LOG (0 0
# where it holds no summary).
ctest_counts() {
    local total failures skipped
    total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$1" 2>/dev/null | tail -n 1)
    failures=$(sed -n 's/.* \([0-9]*\) tests failed out of .*/\1/p' "$1" 2>/dev/null | tail -n 1)
    skipped=$(grep -c '(Skipped)$' "$1" 2>/dev/null || true)
    echo "$((${total:-0} - ${failures:-0} - ${skipped:-0})) ${skipped:-0}"
}
