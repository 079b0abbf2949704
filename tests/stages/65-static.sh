#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The static tarballs, dravelin-<version>-<machine>-linux.tar.gz, as
# cmake/scripts/release.sh makes them: made twice, from this tree and from a copy
# of it in another folder, which must give the same bytes; then each
# tarball's members, modes and owners, and its programs: built for their
# machine, linked fully statically (no loader, no dynamic section),
# stripped. Each one's programs then run the golden suites (the golden
# tests of both programs and the fault suite) from a native test tree
# pointed at them (DRAVELIN_PROGRAM_DIR): x86_64 and i686 each in an empty
# root of its own per run (tests/support/empty_root.sh: nothing but the
# program and the case's files, no C library, loader, /proc, /dev or
# /etc), the others under qemu-user with no sysroot (no -L), so that
# nothing of this machine's or the cross compiler's libraries can be
# loaded. In the empty root a program is confined by this machine's
# kernel as it would be anywhere, and its Seccomp field is read while it
# writes. The fault suite's read errors come from /proc/self/mem, which an
# empty root lacks, so those cases run under qemu-user only.
# One line per tarball: its size, the oldest kernel its programs take
# (their ELF note, glibc's minimum), and how it was tested.
source "$(dirname "$0")/../support/stage.sh" static
tests=build-static-tests
umask 022
export LC_ALL=C

needs_tools "the stage" "binutils tar gzip" readelf tar gzip || exit 0

scratch_folder
source tests/support/release_stage.sh

source tests/support/architectures.sh

# The target's static libseccomp, or what is missing of it: a package of
# another architecture, which a mirror whose other architectures lag
# behind this machine's libc cannot install.
missing_libraries() {  # ARCH TRIPLET
    local arch=$1 triplet=$2
    if [ "$arch" = s390x ]; then
        bash cmake/scripts/unpack-seccomp.sh s390x "$work/seccomp-s390x" >/dev/null 2>&1 ||
            echo "libseccomp for s390x (apt-get download libseccomp-dev:s390x libseccomp2:s390x failed)"
    elif [ ! -f "/usr/lib/${triplet/#i686/i386}/libseccomp.a" ]; then
        echo "libseccomp.a for $arch (Debian: libseccomp-dev:$arch)"
    fi
}

# Each tarball's machine, routine of cmake/scripts/release.sh, ELF machine and
# the command that starts its programs here ("root": an empty root).
machines=()
declare -A routine_of elf_of emulator_of
add_machine() {  # MACHINE ROUTINE ELF EMULATOR
    machines+=("$1")
    routine_of[$1]=$2 elf_of[$1]=$3 emulator_of[$1]=$4
}
if [ "$(uname -m)" != x86_64 ]; then
    skip_beyond_ci "the stage" "it runs on x86-64 machines"
    exit 0
fi
if [ -f /usr/lib/x86_64-linux-gnu/libseccomp.a ]; then
    add_machine x86_64 static_tarball "Advanced Micro Devices X86-64" root
else
    skip x86_64 "libseccomp.a is missing (Debian: libseccomp-dev)"
fi
declare -A machine_name=([i386]=i686 [arm64]=aarch64 [armhf]=armhf [s390x]=s390x)
declare -A elf_name=([i386]="Intel 80386" [arm64]=AArch64 [armhf]=ARM [s390x]="IBM S/390")
machine_of() { echo "${machine_name[$1]}"; }
usable_architectures missing_libraries machine_of
for entry in "${usable[@]}"; do
    IFS=: read -r arch _ emulator <<<"$entry"
    add_machine "${machine_name[$arch]}" "static_tarball_$arch" "${elf_name[$arch]}" "${emulator:-root}"
done
# The empty roots need root's chroot and mounts in a namespace of their own.
if [ "$(id -u)" != 0 ] || ! unshare --mount --propagation private true 2>/dev/null; then
    kept=()
    for machine in "${machines[@]}"; do
        if [ "${emulator_of[$machine]}" != root ]; then
            kept+=("$machine")
        elif [ "$(id -u)" != 0 ]; then
            skip "$machine" "its empty roots need root (chroot and mounts)"
        else
            skip_beyond_ci "$machine" "its empty roots need a mount namespace, which util-linux's unshare cannot make here"
        fi
    done
    machines=("${kept[@]}")
fi
[ ${#machines[@]} -gt 0 ] || { echo "static: no machine is left to test (above)"; exit 0; }

read_version

# The release's tarballs, twice (tests/support/release_stage.sh).
# Meanwhile the native test tree is built.
routines=()
for machine in "${machines[@]}"; do
    routines+=("${routine_of[$machine]}")
done
start_releases "${routines[@]}"

unpacked() { echo "$work/unpacked/dravelin-$version-$1-linux"; }
# The tests' scratch folders, and the empty roots made beside them; both
# named by their real path, which the programs see inside the roots.
mkdir -p "$work/scratch" "$work/roots"
scratch=$(cd "$work/scratch" && pwd -P)
roots=$(cd "$work/roots" && pwd -P)
in_root=(bash "$PWD/tests/support/empty_root.sh" "$roots" "$scratch")
test_tree() {  # $1 the machine whose unpacked programs the tests run
    local emulator=${emulator_of[$1]}
    [ "$emulator" != root ] || emulator=$(IFS=';' && echo "${in_root[*]}")
    golden_test_tree "$1" "$(unpacked "$1")/bin" "$emulator"
}
test_tree "${machines[0]}"
wait_for_releases

if command -v gzip >/dev/null; then man_suffix=.gz; else man_suffix=; fi
expected_members() {  # $1 the top folder: `tar -tv` mode, owner and name
    local folder
    echo "drwxr-xr-x 0/0 $1/"
    echo "drwxr-xr-x 0/0 $1/bin/"
    echo "-rwxr-xr-x 0/0 $1/bin/tresk"
    echo "-rwxr-xr-x 0/0 $1/bin/vondle"
    for folder in share/ share/doc/ share/doc/dravelin/; do
        echo "drwxr-xr-x 0/0 $1/$folder"
    done
    echo "-rw-r--r-- 0/0 $1/share/doc/dravelin/changelog$man_suffix"
    echo "-rw-r--r-- 0/0 $1/share/doc/dravelin/copyright"
    echo "drwxr-xr-x 0/0 $1/share/man/"
    echo "drwxr-xr-x 0/0 $1/share/man/man1/"
    echo "-rw-r--r-- 0/0 $1/share/man/man1/tresk.1$man_suffix"
    echo "-rw-r--r-- 0/0 $1/share/man/man1/vondle.1$man_suffix"
}

declare -A summary
mkdir "$work/unpacked"
for machine in "${machines[@]}"; do
    name=dravelin-$version-$machine-linux
    tarball=$work/dist-a/$name.tar.gz
    [ -f "$tarball" ] || fail "cmake/scripts/release.sh made no $name.tar.gz"
    cmp "$tarball" "$work/dist-b/$name.tar.gz" ||
        fail "two releases of one source in two folders differ in $name.tar.gz"
    # Every member, in the order of GNU tar's --sort=name, owned by root.
    tar -tvzf "$tarball" --numeric-owner | awk '{ print $1, $2, $6 }' >"$work/members.txt"
    same_text <(expected_members "$name") "$work/members.txt" \
        "$name.tar.gz holds other members than expected, or not in name order (above)"
    tar -xzf "$tarball" -C "$work/unpacked"
    for page in tresk vondle; do
        gzip -dc "$(unpacked "$machine")/share/man/man1/$page.1$man_suffix" | cmp -s - "man/$page.1" ||
            fail "$machine: the tarball's $page.1 is not man/$page.1"
    done
    cmp -s "$(unpacked "$machine")/share/doc/dravelin/copyright" cmake/texts/debian/copyright ||
        fail "$machine: the tarball's copyright is not cmake/texts/debian/copyright"

    kernels=()
    for program in tresk vondle; do
        path=$(unpacked "$machine")/bin/$program
        readelf -hW "$path" | grep -qE "^ *Machine: +${elf_of[$machine]}\$" ||
            fail "$machine: $program is not for ${elf_of[$machine]}"
        readelf -hW "$path" | grep -qE '^ *Type: +EXEC ' ||
            fail "$machine: $program is not a plain executable"
        if readelf -lW "$path" | grep -qE '^ *(INTERP|DYNAMIC) '; then
            fail "$machine: $program asks for a loader or shared libraries"
        fi
        if readelf -SW "$path" | grep -qE ' \.(symtab|debug_info|comment) '; then
            fail "$machine: $program is not stripped"
        fi
        kernels+=("$(readelf -nW "$path" | sed -n 's/.*OS: Linux, ABI: \([0-9.]*\).*/\1/p')")
    done
    [ -n "${kernels[0]}" ] && [ "${kernels[0]}" = "${kernels[1]}" ] ||
        fail "$machine: the programs name no one oldest kernel ('${kernels[*]}')"
    if [ "$machine" = armhf ]; then
        readelf -hW "$(unpacked "$machine")/bin/tresk" | grep -q 'hard-float ABI' ||
            fail "armhf: tresk is not hard-float"
    fi
    sizes=$(stat -c %s "$(unpacked "$machine")/bin/tresk" "$(unpacked "$machine")/bin/vondle" | paste -sd/)
    summary[$machine]="$name.tar.gz, $(stat -c %s "$tarball") bytes (tresk/vondle $sizes)"
    summary[$machine]+=", Linux ${kernels[0]} or later"
done

# What an empty root holds: a static program lists only the folders that
# lead to itself and to its case's folder, with the case's files; a
# dynamically linked one cannot even start (no loader: status 127).
mkdir -p "$scratch/look/inside"
echo x >"$scratch/look/inside/FILE"
status=0
(cd "$scratch/look/inside" && "${in_root[@]}" "$BASH" -c true) 2>"$work/dynamic.txt" || status=$?
[ "$status" = 127 ] ||
    fail "a dynamically linked program ($BASH) in an empty root: status $status, not 127 (not found)"
busybox=$(command -v busybox || true)
if [ -n "$busybox" ] && ! readelf -lW "$busybox" | grep -q ' INTERP '; then
    (cd "$scratch/look/inside" && "${in_root[@]}" "$busybox" find /) >"$work/root.txt" ||
        fail "busybox does not run in an empty root"
    {
        for path in "$busybox" "$scratch/look/inside/FILE"; do
            while [ "$path" != / ]; do
                echo "$path"
                path=$(dirname "$path")
            done
        done
        echo /
    } | sort -u >"$work/root-expected.txt"
    same_text "$work/root-expected.txt" <(sort "$work/root.txt") \
        "an empty root holds other files than the program and its case's (above: < expected)"
    looked="an empty root holds only the program and its case's folder"
else
    looked="no static busybox to list an empty root"
fi
rm -rf "$scratch/look"

# The program's Seccomp field while it writes, read from outside its root:
# a report of 20000 rows (zeros against bytes that change at every
# step), more than a pipe holds, goes into a pipe that is read only once
# its first byte has come, so by then the program has confined itself and
# waits in a write.
confined_in_root() {  # $1 the machine
    local folder=$scratch/held pid seccomp status=0
    mkdir -p "$folder"
    head -c 20000 /dev/zero >"$folder/ZEROS"
    printf '\001\002%.0s' $(seq 10000) >"$folder/STEPS"
    mkfifo "$work/pipe"
    (cd "$folder" && exec "${in_root[@]}" "$(unpacked "$1")/bin/tresk" ZEROS STEPS) >"$work/pipe" &
    pid=$!
    exec 3<"$work/pipe"
    head -c 1 <&3 >/dev/null
    seccomp=$(awk '$1 == "Seccomp:" { print $2 }' "/proc/$pid/status")
    cat <&3 >/dev/null
    exec 3<&-
    wait "$pid" || status=$?
    rm -rf "$folder" "$work/pipe"
    [ "$seccomp" = 2 ] || fail "$1: tresk in an empty root has Seccomp '$seccomp', not 2 (filtering)"
    [ "$status" = 0 ] || fail "$1: tresk in an empty root ended with status $status"
}

# The golden suites on each tarball's programs.
for machine in "${machines[@]}"; do
    [ "$machine" = "${machines[0]}" ] || test_tree "$machine"
    exclude=()
    if [ "${emulator_of[$machine]}" = root ]; then
        confined_in_root "$machine"
        exclude=(-E '/read_error')
    fi
    TMPDIR=$scratch run_golden "$machine" "the tarball's programs" "${exclude[@]}"
    if [ "${emulator_of[$machine]}" = root ]; then
        runs=$(find "$roots" -mindepth 1 -maxdepth 1 -name 'root-*' | wc -l)
        [ "$runs" -gt "$passed" ] || fail "$machine: only $runs runs in an empty root for $passed tests"
        how="in an empty root for each of its $runs runs, Seccomp: 2 while writing, the read errors of /proc left out"
    else
        how="under ${emulator_of[$machine]} without a sysroot"
    fi
    rm -rf "${roots:?}"/*
    echo "static: $machine: ok: ${summary[$machine]}; golden suites $how:" \
        "$passed passed, $skipped skipped; reproducible"
done
echo "static: $looked; a dynamically linked program cannot start there"
