#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The confined programs on the real kernels of arm64, armhf and s390x:
# Debian's own kernel of each architecture boots under qemu-system (TCG)
# into a small initramfs holding busybox, the statically linked tresk and
# vondle of that architecture's release tarball (made here by
# cmake/scripts/release.sh, which gives the same bytes on every run of one
# commit, so these are the programs shipped), its confinement probe, the
# fixtures of make_fixtures.sh and tests/arch/init. The machine runs the cases of
# cases.txt and reports each one's exit status and output checksums on its
# console; the host runs the same cases with its own native build, whose
# output the native golden tests prove byte for byte, and every checksum
# and status must agree. Besides, each running program must show
# "Seccomp: 2" and every forbidden call of the probe must end it with
# SIGSYS (status 159).
#
# Downloads and unpacked kernels stay in build-kernels/ so that the next run
# needs no network (but for s390x's libseccomp, which the release script
# unpacks afresh); the probe's builds are build-kstatic-<arch>, the host's
# build-knative, the tarballs build-kernels/<arch>/release.
# An architecture whose tools are missing is skipped and said so.
#
#     bash tests/arch/boot_kernels.sh [arch...]     (default: arm64 armhf s390x)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
here=tests/arch
cache=$root/build-kernels
jobs=$(nproc 2>/dev/null || echo 2)
started=$(date +%s.%N)

declare -A triplet=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf [s390x]=s390x-linux-gnu)
declare -A kernel_package=([arm64]=linux-image-arm64 [armhf]=linux-image-armmp-lpae
                           [s390x]=linux-image-s390x)
declare -A machine=([arm64]="qemu-system-aarch64 -M virt -cpu cortex-a57"
                    [armhf]="qemu-system-arm -M virt -cpu cortex-a15"
                    [s390x]="qemu-system-s390x -M s390-ccw-virtio")
declare -A machine_package=([arm64]=qemu-system-arm [armhf]=qemu-system-arm [s390x]=qemu-system-misc)
declare -A console=([arm64]=ttyAMA0 [armhf]=ttyAMA0 [s390x]=ttysclp0)
# How long a machine may take from power on to power off. A boot takes
# seconds to a minute under TCG; a hang must fail, not hold up CI.
boot_limit=300

arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(arm64 armhf s390x)
stage=architectures
source tests/support/skips.sh

needs_tools "the kernel boots" "" cmake apt-get apt-cache dpkg-deb cpio gzip sha256sum timeout || exit 0
# The host runs the cases with the shell the machines run them with.
host_shell=(sh)
if command -v busybox >/dev/null; then
    host_shell=(busybox sh)
fi

empty_sum=$(printf '' | sha256sum | cut -d' ' -f1)

seconds_since() { awk -v from="$1" -v to="$(date +%s.%N)" 'BEGIN { printf "%.1f", to - from }'; }

# Why `arch` cannot be tested here, or nothing when it can.
missing_tool() {
    local qemu=${machine[$1]%% *}
    if ! command -v "$qemu" >/dev/null; then
        echo "$qemu is missing (Debian: ${machine_package[$1]})"
    elif ! command -v "${triplet[$1]}-g++" >/dev/null; then
        echo "${triplet[$1]}-g++ is missing (Debian: g++-${triplet[$1]})"
    fi
}

# apt-get download PACKAGE... into build-kernels/debs; the .deb files'
# names on standard output.
download() {
    mkdir -p "$cache/debs"
    (cd "$cache/debs" && apt-get download "$@" >"$cache/debs/download.log" 2>&1) || return 1
    local package
    for package in "$@"; do
        local name=${package%%:*} arch=${package##*:}
        ls "$cache/debs/${name}_"*"_${arch}.deb" | tail -1
    done
}

# The kernel (vmlinuz, kernel.txt: its package and version) and busybox of
# `arch` in build-kernels/<arch>, downloaded and unpacked on the first run.
fetch_machine() {
    local arch=$1 dir=$cache/$1
    if [ -s "$dir/vmlinuz" ] && [ -s "$dir/busybox" ] && [ -s "$dir/kernel.txt" ]; then
        return 0
    fi
    mkdir -p "$dir"
    # The metapackage names the kernel package of the day.
    local image
    image=$(apt-cache depends "${kernel_package[$arch]}:$arch" 2>/dev/null |
            sed -n 's/^ *Depends: \(linux-image-[^: ]*\).*/\1/p' | head -1)
    [ -n "$image" ] || return 1
    local debs
    debs=$(download "$image:$arch" "busybox-static:$arch") || return 1
    local kernel_deb busybox_deb
    kernel_deb=$(sed -n 1p <<<"$debs")
    busybox_deb=$(sed -n 2p <<<"$debs")
    # Called as a condition, so set -e does not stop at a failure here.
    dpkg-deb --fsys-tarfile "$kernel_deb" | tar -xOf - --wildcards './boot/vmlinuz-*' >"$dir/vmlinuz.new" ||
        return 1
    dpkg-deb --fsys-tarfile "$busybox_deb" | tar -xOf - ./bin/busybox >"$dir/busybox.new" || return 1
    chmod +x "$dir/busybox.new"
    mv "$dir/vmlinuz.new" "$dir/vmlinuz"
    mv "$dir/busybox.new" "$dir/busybox"
    echo "$image $(dpkg-deb -f "$kernel_deb" Version)" >"$dir/kernel.txt"
    # What the machine needs is unpacked; the packages need not stay.
    rm -f "$kernel_deb" "$busybox_deb"
}

# A folder holding the target's libseccomp.a (usr/lib/<triplet>), for the
# cache variable DRAVELIN_SECCOMP_ROOT; nothing when the multiarch package
# is installed. s390x's cannot be: its packages are unpacked instead, by
# the architectures stage into build-deps/s390x or else here.
seccomp_root() {
    local arch=$1 lib=usr/lib/${triplet[$1]}/libseccomp.a
    [ -f "/$lib" ] && return 0
    local folder
    for folder in "$root/build-deps/$arch" "$cache/seccomp-$arch"; do
        if [ -f "$folder/$lib" ]; then
            echo "$folder"
            return 0
        fi
    done
    bash "$root/cmake/scripts/unpack-seccomp.sh" "$arch" "$cache/seccomp-$arch" >&2 || return 1
    echo "$cache/seccomp-$arch"
}

# The confinement probe, and the programs too where asked: configured
# with the tests so that the probe is the suite's own, but only these are
# built. $1 the build folder, $2 the targets, $3 the preset, $4...
# further configure options.
build_programs() {
    local dir=$1 targets=$2 preset=$3
    shift 3
    mkdir -p "$dir"
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake --preset "$preset" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DDRAVELIN_TESTS=ON \
            -DDRAVELIN_SECCOMP=ON "$@" >"$dir/build.log" 2>&1 || return 1
    fi
    cmake --build "$dir" -j"$jobs" --target $targets >>"$dir/build.log" 2>&1
}

# The programs of the release's static tarball of `arch`, unpacked into
# build-kernels/<arch>/release/bin.
release_programs() {
    local arch=$1 dir=$cache/$1/release
    rm -rf "$dir"
    mkdir -p "$dir/bin"
    bash "$root/cmake/scripts/release.sh" "$dir" "static_tarball_$arch" >"$dir/release.log" 2>&1 || return 1
    tar -xzf "$dir"/dravelin-*-linux.tar.gz -C "$dir/bin" --strip-components=2 --wildcards '*/bin/*'
}

# The initramfs of `arch`: busybox, its programs, the cases and fixtures.
make_initramfs() {
    local arch=$1 dir=$cache/$1
    local tree=$dir/tree
    rm -rf "$tree"
    mkdir -p "$tree"/{bin,dravelin,arch,proc,dev,tmp}
    cp "$dir/busybox" "$tree/bin/busybox"
    ln -s busybox "$tree/bin/sh"
    cp "$dir/release/bin/tresk" "$dir/release/bin/vondle" "$root/build-kstatic-$arch/confinement_probe" \
        "$tree/dravelin/"
    cp "$here/init" "$tree/init"
    cp "$here/run_cases.sh" "$here/cases.txt" "$tree/arch/"
    echo "$arch" >"$tree/arch/name"
    cp -R "$cache/fixtures" "$tree/fixtures"
    (cd "$tree" && find . | LC_ALL=C sort | cpio -o -H newc -R 0:0 --quiet) | gzip -1 >"$dir/initramfs.gz"
}

# Boots `arch` with its console on build-kernels/<arch>/console.log and its
# time in boot.time.
boot() {
    local arch=$1 dir=$cache/$1 from
    from=$(date +%s.%N)
    # No network device: qemu would look for a boot ROM that is not installed.
    timeout "$boot_limit" ${machine[$arch]} -m 512 -nic none -nographic -no-reboot \
        -kernel "$dir/vmlinuz" -initrd "$dir/initramfs.gz" \
        -append "console=${console[$arch]} panic=-1 quiet" </dev/null >"$dir/console.log" 2>&1 || true
    seconds_since "$from" >"$dir/boot.time"
}

# Compares the machine's results with the host's and prints the line of
# `arch`; fails on any difference.
judge() {
    local arch=$1 dir=$cache/$1
    local kernel boot_time tarball
    kernel=$(cat "$dir/kernel.txt")
    tarball=$(cd "$dir/release" && echo dravelin-*-linux.tar.gz)
    boot_time=$(cat "$dir/boot.time")
    tr -d '\r' <"$dir/console.log" |
        sed -n '/^DRAVELIN-RESULTS-BEGIN$/,/^DRAVELIN-RESULTS-END$/p' >"$dir/results.txt"
    if ! grep -qx 'DRAVELIN-RESULTS-END' "$dir/results.txt"; then
        echo "$arch: FAILED, no results after ${boot_time} s ($kernel); the console's last lines:"
        tail -n 15 "$dir/console.log" | sed 's/^/    /'
        return 1
    fi
    awk -v arch="$arch" -v boot="$boot_time" -v kernel="$kernel" -v empty="$empty_sum" -v tarball="$tarball" '
        FILENAME == ARGV[1] {
            if (!NF || $1 ~ /^#/) next
            split($2, only, "@")
            if (only[2] == "" || index("," only[2] ",", "," arch ",")) { order[++n] = $1; kind[$1] = only[1] }
            next
        }
        FILENAME == ARGV[2] { if ($1 == "CASE") want[$2] = $4 " " $6 " " $8; next }
        $1 == "CASE" { got[$2] = $4 " " $6 " " $8; seccomp[$2] = $10 }
        END {
            for (i = 1; i <= n; i++) {
                name = order[i]; ok = 1
                if (!(name in got)) {
                    print "    " name ": no result"; ok = 0
                } else if (kind[name] == "sigsys") {
                    # The rule itself is the expectation: killed, nothing written.
                    probes++
                    if (got[name] == "159 " empty " " empty) killed++
                    else { print "    " name ": STATUS OUT ERR " got[name] ", expected 159 and no output"; ok = 0 }
                } else if (got[name] != want[name]) {
                    print "    " name ": STATUS OUT ERR " got[name] ", expected " want[name]; ok = 0
                }
                if (kind[name] == "held") {
                    held++
                    if (seccomp[name] == "2") confined++
                    else { print "    " name ": Seccomp field \"" seccomp[name] "\", expected 2"; ok = 0 }
                }
                passed += ok
            }
            printf "%s: %s, %d/%d cases passed, Seccomp: 2 seen in %d/%d running programs, " \
                   "probe killed by SIGSYS %d/%d, power on to off %s s (%s), programs of %s\n",
                   arch, passed == n ? "passed" : "FAILED", passed, n, confined, held,
                   killed, probes, boot, kernel, tarball
            exit passed == n ? 0 : 1
        }' "$here/cases.txt" "$cache/native.txt" "$dir/results.txt"
}

mkdir -p "$cache"
sh "$here/make_fixtures.sh" "$cache/fixtures"
# Each machine boots as soon as its programs are built, while the next are
# built; a machine is one TCG thread.
ready=()
for arch in "${arches[@]}"; do
    if [ -z "${triplet[$arch]:-}" ]; then
        echo "$arch: unknown architecture (arm64, armhf, s390x)"
        exit 2
    fi
    reason=$(missing_tool "$arch")
    if [ -n "$reason" ]; then
        skip "the $arch kernel" "$reason"
        continue
    fi
    if ! fetch_machine "$arch"; then
        skip_beyond_ci "the $arch kernel" "apt-get download of its kernel or busybox-static failed (no network?)"
        continue
    fi
    if ! seccomp=$(seccomp_root "$arch"); then
        skip_beyond_ci "the $arch kernel" "apt-get download of libseccomp-dev:$arch failed (no network?)"
        continue
    fi
    options=()
    [ -z "$seccomp" ] || options+=(-DDRAVELIN_SECCOMP_ROOT="$seccomp")
    if ! release_programs "$arch"; then
        echo "$arch: FAILED to make its static tarball, see build-kernels/$arch/release/release.log:"
        tail -n 20 "$cache/$arch/release/release.log" | sed 's/^/    /'
        wait
        exit 1
    fi
    if ! build_programs "build-kstatic-$arch" confinement_probe "static-$arch" "${options[@]}"; then
        echo "$arch: FAILED to build, see build-kstatic-$arch/build.log:"
        tail -n 20 "build-kstatic-$arch/build.log" | sed 's/^/    /'
        wait
        exit 1
    fi
    make_initramfs "$arch"
    boot "$arch" &
    ready+=("$arch")
done
[ ${#ready[@]} -gt 0 ] || exit 0

if ! build_programs build-knative "tresk vondle confinement_probe" default; then
    echo "architectures: FAILED to build the native programs, see build-knative/build.log"
    wait
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"${host_shell[@]}" "$here/run_cases.sh" "$here/cases.txt" "$cache/fixtures" "$root/build-knative" \
    "$scratch" amd64 >"$cache/native.txt"
wait

failed=0
for arch in "${ready[@]}"; do
    judge "$arch" || failed=1
done
echo "architectures: ${ready[*]} in $(seconds_since "$started") s"
exit "$failed"
