#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The Debian source package (debian/), checked with Debian's own tools:
# made from the release's source tarball as its orig tarball; built by
# sbuild in a clean chroot of this machine's Debian release, which holds
# nothing but build-essential and the package's Build-Depends, the suite
# passing inside; lintian --pedantic on the .dsc, the .changes and each
# .deb, without an error or a warning; debian/tests run by autopkgtest on
# the built packages in a fresh testbed; and two builds by reprotest under
# varied environments, which must give the same .debs.
#
# The chroot and the testbed are tarballs made by mmdebstrap from this
# machine's apt sources, once, and kept in DRAVELIN_SBUILD_CACHE (default
# ~/.cache/dravelin-sbuild, tests/support/chroot_tarball.sh); remove them
# to have them made anew. sbuild's unshare mode maps the build's users
# onto subordinate ids of whoever runs it: lines for that user in
# /etc/subuid and /etc/subgid, which .ci/run adds for root. Without them,
# or without a tool, the stage says what is missing and skips (under
# CI=true it fails).
set -euo pipefail
cd "$(dirname "$0")/../.."
stage=debian
source tests/support/skips.sh
jobs=$(nproc 2>/dev/null || echo 2)
umask 022

fail() {
    echo "$stage: FAILED: $*" >&2
    exit 1
}

# The tools, each with the Debian package that has it. fusermount3 is for
# disorderfs, the file-order variation of reprotest; faketime its time.
tools=(dpkg-source:dpkg-dev dh:debhelper sbuild:sbuild mmdebstrap:mmdebstrap
    newuidmap:uidmap zstd:zstd lintian:lintian autopkgtest:autopkgtest
    reprotest:reprotest faketime:faketime disorderfs:disorderfs fusermount3:fuse3
    diffoscope:diffoscope-minimal cmake:cmake git:git)
missing() {  # $1 what is missing
    skip "the stage" "$1 is missing"
    exit 0
}
for tool in "${tools[@]}"; do
    command -v "${tool%:*}" >/dev/null || missing "${tool%:*} (Debian: ${tool#*:})"
done
# reprotest builds on this machine, without the suite: the Build-Depends
# but the test-only ones.
unmet=$(dpkg-checkbuilddeps -Pnocheck 2>&1) || missing "what the package builds with (${unmet##*: })"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
timed() {  # $1 the check's name, $2... its command; prints its time
    local name=$1 started=$SECONDS
    shift
    "$@"
    echo "$stage: $name: ok, $((SECONDS - started)) s"
}

# The chroots: this machine's release and architecture, kept in $cache.
source tests/support/chroot_tarball.sh
chroot=$cache/$suite-$arch.tar.zst
testbed=$cache/$suite-$arch-testbed.tar.zst

# sbuild's unshare mode maps the build's users onto this user's
# subordinate ids (as root: .ci/run adds root:100000:65536 to both files).
user=$(id -un)
if ! grep -q "^$user:" /etc/subuid 2>/dev/null || ! grep -q "^$user:" /etc/subgid 2>/dev/null; then
    missing "subordinate ids for $user (a line $user:100000:65536 in /etc/subuid and in /etc/subgid)"
fi

# The build chroot: build-essential and apt, as Debian's build daemons
# have; the testbed: apt with apt-utils, which autopkgtest needs to install
# the built packages and the tests' dependencies. Both at once: most of
# their time is spent waiting on downloads and dpkg.
made_chroots() {
    local buildd
    chroot_tarball "$chroot" --variant=buildd &
    buildd=$!
    chroot_tarball "$testbed" --variant=apt --include=apt-utils
    wait "$buildd" || exit 1
}
timed "chroot tarballs in $cache" made_chroots

# The source package: the release's source tarball as the orig tarball,
# named as dpkg-source expects, of the version debian/changelog names.
source_package() {
    local version upstream
    version=$(dpkg-parsechangelog -S Version)
    upstream=${version%-*}
    grep -q "^project(dravelin VERSION $upstream " CMakeLists.txt ||
        fail "debian/changelog's version $version is not that of CMakeLists.txt"
    bash cmake/release.sh "$work/release" source_tarball >/dev/null
    mkdir "$work/package"
    cp "$work/release/dravelin-$upstream.tar.gz" "$work/package/dravelin_$upstream.orig.tar.gz"
    tar -xzf "$work/package/dravelin_$upstream.orig.tar.gz" -C "$work/package"
    (cd "$work/package/dravelin-$upstream" && dpkg-source -b .) >"$work/dpkg-source.log" 2>&1 ||
        { cat "$work/dpkg-source.log" >&2; fail "dpkg-source -b failed"; }
    dsc=$work/package/dravelin_${version#*:}.dsc
    [ -f "$dsc" ] || fail "dpkg-source made no $(basename "$dsc")"
}
timed "source package" source_package

# sbuild: the package from its .dsc in the clean chroot, the suite run in
# dh_auto_test. Its log must show the suite passing, not left out.
built=$work/built
build_clean() {
    mkdir "$built"
    sbuild --chroot-mode=unshare --chroot="$chroot" --dist="$suite" --arch="$arch" \
        --build-dir="$built" --jobs="$jobs" --no-run-lintian --no-run-piuparts \
        --no-run-autopkgtest "$dsc" >"$work/sbuild.log" 2>&1 ||
        { tail -n 40 "$work/sbuild.log" >&2; fail "sbuild failed (log above)"; }
    grep -q '^100% tests passed, 0 tests failed out of [1-9]' "$built"/*.build ||
        fail "the suite did not run and pass in sbuild's build"
}
timed "sbuild in a clean $suite chroot" build_clean
changes=("$built"/*.changes)
debs=("$built"/*.deb)

# The package holds what every Dravelin .deb holds, and what debhelper
# adds: changelog.Debian.gz and the package's lintian overrides; its
# programs are confined (they link libseccomp).
source tests/support/debian_package.sh
# shellcheck disable=SC2034 # expected_deb_members reads it
man_suffix=.gz
deb=$built/dravelin_$(dpkg-parsechangelog -S Version)_$arch.deb
[ -f "$deb" ] || fail "sbuild made no $(basename "$deb")"
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort >"$work/members.txt"
{
    expected_deb_members
    echo "-rw-r--r-- root/root ./usr/share/doc/dravelin/changelog.Debian.gz"
    echo "-rw-r--r-- root/root ./usr/share/lintian/overrides/dravelin"
    for folder in "" usr/share/lintian/ usr/share/lintian/overrides/; do
        echo "drwxr-xr-x root/root ./$folder"
    done
} | sort -u >"$work/expected.txt"
if ! cmp -s "$work/expected.txt" "$work/members.txt"; then
    diff "$work/expected.txt" "$work/members.txt" >&2 || true
    fail "$(basename "$deb") holds other files than expected"
fi
[[ $(dpkg-deb -f "$deb" Depends) == *libseccomp2* ]] ||
    fail "the packaged programs are not confined: Depends is '$(dpkg-deb -f "$deb" Depends)'"

# lintian: no error and no warning; the tags left are shown.
timed "lintian --pedantic" lintian_clean "$dsc" "${changes[@]}" "${debs[@]}"

# autopkgtest: debian/tests on the packages just built, installed in the
# testbed with only what the tests depend on (-U: the testbed's package
# lists are empty until updated).
installed_tests() {
    local status=0
    autopkgtest -U -o "$work/autopkgtest" "$dsc" "${debs[@]}" -- \
        unshare -r "$suite" -a "$arch" -t "$testbed" >"$work/autopkgtest.log" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        tail -n 40 "$work/autopkgtest.log" >&2
        fail "autopkgtest exited with $status (log above; 2: a test was skipped, 4: one failed)"
    fi
    sed 's/^/    /' "$work/autopkgtest/summary"
}
timed "autopkgtest in the $suite testbed" installed_tests

# reprotest: the package built twice on this machine, the second time
# under every variation reprotest has here but user_group (which needs
# sudo and a second user), and without the suite, which sbuild has run;
# the .debs must be the same bytes. Without /dev/fuse (some containers)
# disorderfs cannot shuffle the file order, and that variation goes too.
variations=-user_group
if ! [ -c /dev/fuse ]; then
    skip_beyond_ci "reprotest's file-order variation" "no /dev/fuse here"
    variations+=,-fileordering
fi
reproduced() {
    DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck \
        reprotest --vary="$variations" --store-dir="$work/reprotest" "$dsc" '*.deb' -- null \
        >"$work/reprotest.log" 2>&1 ||
        { grep -v '^perl: warning' "$work/reprotest.log" | tail -n 60 >&2; fail "reprotest: the two builds differ (above)"; }
    grep -q '^Reproduction successful' "$work/reprotest.log" || fail "reprotest reports no reproduction"
}
timed "reprotest ($variations)" reproduced

echo "$stage: ok: $(basename "$dsc") built in a clean $suite chroot, lintian clean," \
    "autopkgtest passed, reproducible under reprotest"
