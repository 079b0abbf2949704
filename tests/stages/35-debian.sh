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
# Each tool's log is kept in build-debian/logs, which outlives the stage;
# when a tool fails, the stage prints the lines of its log that say why
# (CI shows only the stage's own output).
#
# The chroot and the testbed are tarballs made by mmdebstrap from this
# machine's apt sources, once, and kept in DRAVELIN_SBUILD_CACHE (default
# ~/.cache/dravelin-sbuild, tests/support/chroot_tarball.sh); remove them
# to have them made anew. sbuild's unshare mode maps the build's users
# onto subordinate ids of whoever runs it: lines for that user in
# /etc/subuid and /etc/subgid, which .ci/run adds for root. Without them,
# or without a tool, the stage says what is missing and skips (under
# CI=true it fails).
source "$(dirname "$0")/../support/stage.sh" debian
umask 022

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
lack=$(first_missing "${tools[@]}")
[ -z "$lack" ] || missing "$lack"
# reprotest builds on this machine, without the suite: the Build-Depends
# but the test-only ones.
unmet=$(dpkg-checkbuilddeps -Pnocheck 2>&1) || missing "what the package builds with (${unmet##*: })"

scratch_folder
kept=$PWD/build-debian
logs=$kept/logs
rm -rf "$kept"
mkdir -p "$logs"
# why LOG [LAST [END]]: the lines of a failed tool's log that say why, on
# stderr: the first line naming an error (a compiler's, make's, a test's,
# a tag of lintian's) with the 5 lines before it and the 20 after it,
# which hold the compiler's notes or the test's expected and actual
# values; every other line naming an error, once; and its last LAST lines
# (default 30), or the last up to the first line END (an extended regular
# expression) matches. perl's complaints of a locale that is set but not
# installed (reprotest's varied one) are left out.
why() {
    local log=$1 last=${2:-30} end=${3:-} errors
    errors=': (fatal )?error:|^make(\[[0-9]+\])?: \*\*\*|\*\*\*(Failed|Exception|Timeout)|\(Failed\)|: Failure$|^(E|W): '
    if [ -n "$end" ]; then sed -E "/$end/q" "$log"; else cat "$log"; fi |
        grep -vE '^perl: warning|^\s+(LANGUAGE|LC_ALL|LANG) = |^\s+are supported and installed' \
            >"$work/why.log" || true
    echo "$stage: $log says why:" >&2
    {
        if grep -qE "$errors" "$work/why.log"; then
            grep -E -m 1 -B 5 -A 20 "$errors" "$work/why.log"
            echo "... every line naming an error:"
            grep -E "$errors" "$work/why.log" | awk '!seen[$0]++' | head -n 20
        fi
        echo "... its last $last lines${end:+ to /$end/}:"
        tail -n "$last" "$work/why.log"
    } | sed 's/^/  | /' >&2
}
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
    bash cmake/scripts/release.sh "$work/release" source_tarball >/dev/null
    mkdir "$work/package"
    cp "$work/release/dravelin-$upstream.tar.gz" "$work/package/dravelin_$upstream.orig.tar.gz"
    tar -xzf "$work/package/dravelin_$upstream.orig.tar.gz" -C "$work/package"
    (cd "$work/package/dravelin-$upstream" && dpkg-source -b .) >"$logs/dpkg-source.log" 2>&1 ||
        { cat "$logs/dpkg-source.log" >&2; fail "dpkg-source -b failed"; }
    dsc=$work/package/dravelin_${version#*:}.dsc
    [ -f "$dsc" ] || fail "dpkg-source made no $(basename "$dsc")"
}
timed "source package" source_package

# A build under nocheck runs no test: the override of dh_auto_test runs
# nothing but dh_auto_test, which leaves the suite out itself.
under_nocheck=$(DEB_BUILD_OPTIONS=nocheck make -s -n -f debian/rules override_dh_auto_test 2>&1) ||
    fail "debian/rules override_dh_auto_test fails under nocheck: $under_nocheck"
[ "$under_nocheck" = dh_auto_test ] ||
    fail "under nocheck, debian/rules override_dh_auto_test runs more than dh_auto_test:" \
        "$(sed -z 's/\n$//; s/\n/; /g' <<<"$under_nocheck")"

# sbuild: the package from its .dsc in the clean chroot, the suite run in
# dh_auto_test. Its log must show the suite passing, not left out.
built=$work/built
build_clean() {
    local status=0 build_log
    mkdir "$built"
    sbuild --chroot-mode=unshare --chroot="$chroot" --dist="$suite" --arch="$arch" \
        --build-dir="$built" --jobs="$jobs" --no-run-lintian --no-run-piuparts \
        --no-run-autopkgtest "$dsc" >"$logs/sbuild.log" 2>&1 || status=$?
    # sbuild writes the build's log into the build folder (its output
    # holds only what goes wrong before it): the package build's part of
    # it ends at "Build finished", sbuild's own errors start with "E:".
    build_log=$built/$(basename "$dsc" .dsc)_$arch.build
    if [ -e "$build_log" ]; then
        cp -L "$build_log" "$logs/"
        build_log=$logs/$(basename "$build_log")
    else
        build_log=$logs/sbuild.log
    fi
    [ "$status" = 0 ] || { why "$build_log" 25 '^(Build finished at|E: )'; fail "sbuild failed (why above)"; }
    grep -q '^100% tests passed, 0 tests failed out of [1-9]' "$build_log" ||
        { why "$build_log" 25 '^Build finished at'; fail "the suite did not run and pass in sbuild's build"; }
}
timed "sbuild in a clean $suite chroot" build_clean
changes=("$built"/*.changes)
debs=("$built"/*.deb)

# The package holds what every Dravelin .deb holds, debhelper's own
# files among them (the Debian changelog, the lintian overrides); its
# programs are confined (they load libseccomp), and its Depends names the
# package of each library they load.
source tests/support/debian_package.sh
# shellcheck disable=SC2034 # expected_deb_members reads it
man_suffix=.gz
deb=$built/dravelin_$(dpkg-parsechangelog -S Version)_$arch.deb
[ -f "$deb" ] || fail "sbuild made no $(basename "$deb")"
check_deb_members "$(basename "$deb"): "
dpkg-deb -x "$deb" "$work/unpacked"
needed=$(packages_needed "$work/unpacked")
listed() { paste -sd , - | sed 's/,/, /g'; }  # lines as a list
grep -qx libseccomp2 <<<"$needed" ||
    fail "the packaged programs are not confined: they load no libseccomp, only libraries of $(listed <<<"$needed")"
depends=$(field Depends)
lacking=$(comm -23 <(echo "$needed") <(packages_named "$depends"))
if [ "$lacking" = "$needed" ]; then
    fail "Depends '$depends' names none of $(listed <<<"$needed"), the packages of the libraries" \
        "the programs load (is \${shlibs:Depends} in debian/control's Depends?)"
fi
[ -z "$lacking" ] ||
    fail "Depends '$depends' lacks $(listed <<<"$lacking"), of the libraries the programs load"

# lintian: no error and no warning; the tags left are shown.
lintian_checked() {
    lintian_clean "$@" >"$logs/lintian.log" 2>&1 ||
        { cat "$logs/lintian.log" >&2; fail "lintian found an error or a warning (the E: and W: tags above)"; }
    cat "$logs/lintian.log"
}
timed "lintian --pedantic" lintian_checked "$dsc" "${changes[@]}" "${debs[@]}"

# autopkgtest: debian/tests on the packages just built, installed in the
# testbed with only what the tests depend on (-U: the testbed's package
# lists are empty until updated).
# A failed test shows the end of its output and the lines of it naming
# an error; with no test failed (the testbed's fault), autopkgtest's log.
installed_tests() {
    local status=0 results=$logs/autopkgtest test result
    autopkgtest -U -o "$results" "$dsc" "${debs[@]}" -- \
        unshare -r "$suite" -a "$arch" -t "$testbed" >"$logs/autopkgtest.log" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        touch "$results/summary"
        while read -r test result _; do
            [ "$result" = FAIL ] || continue
            for output in "$results/$test-stdout" "$results/$test-stderr"; do
                [ ! -s "$output" ] || why "$output" 20
            done
        done <"$results/summary"
        grep -qw FAIL "$results/summary" || why "$logs/autopkgtest.log" 40
        sed 's/^/    /' "$results/summary" >&2
        fail "autopkgtest exited with $status (why above; 2: a test was skipped, 4: one failed)"
    fi
    sed 's/^/    /' "$results/summary"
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
    local status=0
    DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck \
        reprotest --vary="$variations" --store-dir="$kept/reprotest" "$dsc" '*.deb' -- null \
        >"$logs/reprotest.log" 2>&1 || status=$?
    # diffoscope's report of the two builds' differences comes last.
    if grep -q '^--- .*/reprotest/control$' "$logs/reprotest.log"; then
        echo "$stage: the two builds differ:" >&2
        sed -n '/^--- .*\/reprotest\/control$/,$p' "$logs/reprotest.log" | head -n 80 | sed 's/^/  | /' >&2
        fail "reprotest: the two builds differ (above; both builds and diffoscope's report are in $kept/reprotest)"
    fi
    # A failed build ends reprotest with a traceback of its own.
    [ "$status" = 0 ] ||
        { why "$logs/reprotest.log" 20 '^Traceback'; fail "reprotest failed before comparing the builds"; }
    grep -q '^Reproduction successful' "$logs/reprotest.log" ||
        { why "$logs/reprotest.log" 20 '^Traceback'; fail "reprotest reports no reproduction"; }
}
timed "reprotest ($variations)" reproduced

echo "$stage: ok: $(basename "$dsc") built in a clean $suite chroot, lintian clean," \
    "autopkgtest passed, reproducible under reprotest"
