#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The README's first command where a user types it: a clean chroot of
# this machine's Debian release holding build-essential and cmake alone.
# The first sh block of README.md, run in a copy of the tree's files, must
# build both programs, say at configure time that the suite and
# confinement are off and which packages bring them, and give the
# programs' output as this tree's build gives it. Then libgtest-dev and
# libseccomp-dev are installed (from packages the tarball keeps), and the
# test command's native part (tests/run_all.sh native) in the same tree
# must take both at its next configure and pass.
#
# The chroot is a tarball made once by mmdebstrap, with the two packages
# downloaded into it, and kept beside 35-debian.sh's
# (tests/support/chroot_tarball.sh). It is unpacked and entered as root,
# in a mount namespace of its own.
source "$(dirname "$0")/../support/stage.sh" first-build
tree=$PWD
umask 022

lack=$(first_missing mmdebstrap:mmdebstrap zstd:zstd unshare:util-linux chroot:coreutils)
[ -z "$lack" ] || { skip "the stage" "$lack is missing"; exit 0; }
if [ "$(id -u)" != 0 ]; then
    skip "the stage" "it unpacks and enters its chroot as root"
    exit 0
fi

# The chroot's mounts live in its namespace and end with it; its files
# belong to root.
scratch_folder
root=$work/root
source tests/support/chroot_tarball.sh
tarball=$cache/$suite-$arch-first-build.tar.zst

# README.md's first sh block, as the README shows it.
first=$(awk '/^```sh$/ { inside = 1; next } inside && /^```/ { exit } inside { print }' README.md)
[ -n "$first" ] || fail "README.md has no sh block"
# The programs it runs: the commands of the block that start build/.
programs=$(tr -s '&;' '\n\n' <<<"$first" | sed 's/^ *//; s/ *$//' | grep '^build/' || true)
grep -q '^build/tresk ' <<<"$programs" && grep -q '^build/vondle ' <<<"$programs" ||
    fail "README.md's first block does not run both build/tresk and build/vondle: $first"

# What those give in this tree's own build (the default preset's).
cmake --preset default >"$work/host.log" 2>&1 &&
    cmake --build --preset default -j"$jobs" --target tresk vondle >>"$work/host.log" 2>&1 ||
    { tail -n 30 "$work/host.log" >&2; fail "this tree's default build failed"; }
while IFS= read -r command; do
    (eval "$command") || true
done <<<"$programs" >"$work/expected.txt"

started=$SECONDS
chroot_tarball "$tarball" --variant=buildd --include=cmake \
    --customize-hook='chroot "$1" apt-get install --download-only -y -q libgtest-dev libseccomp-dev' \
    --customize-hook='mkdir "$1/root/debs" && mv "$1"/var/cache/apt/archives/*.deb "$1/root/debs/"'
echo "$stage: the chroot tarball in $cache: $((SECONDS - started)) s"

mkdir "$root"
tar -C "$root" -xf "$tarball" --zstd
cmake -DCMAKE_INSTALL_PREFIX="$root/src" -P cmake/scripts/source_tree.cmake >/dev/null
# in_chroot COMMAND: COMMAND run by sh in the chroot's /src, with /proc
# and this machine's /dev, all three streams to $work/out.
in_chroot() {
    unshare --mount --pid --fork --kill-child -- sh -c '
        mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" &&
            exec chroot "$1" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
                sh -c "cd /src && $2"' sh "$root" "$1" >"$work/out" 2>&1 </dev/null
}
said() {  # TEXT WHAT: TEXT on exactly one line of the last command's output
    local count
    count=$(grep -c -F -- "$1" "$work/out" || true)
    [ "$count" = 1 ] || { grep -E -e '-- (Tests|Confinement):' "$work/out" >&2 || true; fail "$2: '$1' on $count lines, not one"; }
}

# The first command, with nothing but build-essential and cmake.
started=$SECONDS
in_chroot "$first" || { tail -n 40 "$work/out" >&2; fail "README.md's first command failed in the chroot: $first"; }
said "-- Tests: off, GoogleTest not found (Debian: libgtest-dev); the programs are built without them" \
    "the first command's configure"
said "-- Confinement: off, libseccomp not found (Debian: libseccomp-dev)" "the first command's configure"
size=$(wc -c <"$work/expected.txt")
same_text "$work/expected.txt" <(tail -c "$size" "$work/out") \
    "the first command's programs do not print what this tree's build prints (above: < expected)"
echo "$stage: README.md's first command builds and runs both programs: $((SECONDS - started)) s"

# The test libraries installed, the test command's native part in the same
# tree: the suite is built, the programs confined, and the suite passes.
started=$SECONDS
in_chroot 'dpkg -i /root/debs/*.deb' || { tail -n 20 "$work/out" >&2; fail "libgtest-dev and libseccomp-dev do not install"; }
in_chroot 'bash tests/run_all.sh native' ||
    { grep -E 'Failed|\*\*\*|Error' "$work/out" | head -n 40 >&2; fail "the test command's native part failed in the chroot"; }
said "-- Tests: on, GoogleTest found" "the native part's configure"
said "-- Confinement: on, a seccomp filter" "the native part's configure"
passed=$(grep -E '^100% tests passed, 0 tests failed out of [0-9]+$' "$work/out") ||
    fail "the native part's ctest did not pass"
echo "$stage: with libgtest-dev and libseccomp-dev, the test command's native part passes: ${passed##* } tests, $((SECONDS - started)) s"
