# SPDX-License-Identifier: BSD-2-Clause
# shellcheck shell=bash disable=SC2154 # the stage sets $work, $tests, $jobs
# What the stages that test cmake/scripts/release.sh's packages share, for them
# to source: the release made twice, the native test tree pointed at the
# programs unpacked from a package, and the golden suites run there.
# The stage has opened with tests/support/stage.sh (fail, $jobs, $work),
# sets $tests (its test tree), and sources tests/support/architectures.sh
# (ctest_counts) too.

# read_version: $version, the release's, which its tarballs' names carry,
# and $debian_version, its Debian packages' (debian/changelog's latest).
read_version() {
    version=$(sed -n 's/^project(dravelin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    [ -n "$version" ] || fail "no version in CMakeLists.txt"
    debian_version=$(sed -n '1s/^dravelin (\([^)]*\)).*/\1/p' debian/changelog)
    [ -n "$debian_version" ] || fail "no version in debian/changelog"
}

# The golden suites: the golden tests of both programs and the fault suite.
golden=(tresk_golden_test vondle_golden_test fault_test)

# start_releases ROUTINE...: cmake/scripts/release.sh's ROUTINEs, twice, at once in
# the background (two cores do the two builds' configure steps side by
# side): from this tree into $work/dist-a, and from a copy of it under
# another, longer path into $work/dist-b, which must give the same bytes.
# One time stamp for both, which the copy, outside git, would otherwise
# take from the changelog. wait_for_releases waits for both.
start_releases() {
    SOURCE_DATE_EPOCH=$(cmake -P cmake/scripts/source_date_epoch.cmake)
    export SOURCE_DATE_EPOCH
    copy=$work/b/a/longer/path/to/dravelin
    mkdir -p "$copy"
    tar -c --exclude='./build*' --exclude=./dist --exclude=./.git . | tar -x -C "$copy"
    bash cmake/scripts/release.sh "$work/dist-a" "$@" >"$work/release-a.log" 2>&1 &
    release_a=$!
    bash "$copy/cmake/scripts/release.sh" "$work/dist-b" "$@" >"$work/release-b.log" 2>&1 &
    release_b=$!
}
wait_for_releases() {
    wait "$release_a" || { tail -n 30 "$work/release-a.log" >&2; fail "cmake/scripts/release.sh failed in this tree"; }
    wait "$release_b" || { tail -n 30 "$work/release-b.log" >&2; fail "cmake/scripts/release.sh failed in $copy"; }
}

# golden_test_tree NAME PROGRAMS EMULATOR: the test tree (the default
# preset in $tests) configured to run the programs in the folder PROGRAMS
# (NAME's, unpacked) through EMULATOR (a ;-separated command, or nothing:
# directly), its golden suites built.
golden_test_tree() {
    cmake --preset default -B "$tests" -DDRAVELIN_TESTS=ON -DDRAVELIN_PROGRAM_DIR="$2" \
        -DDRAVELIN_PROGRAM_EMULATOR="$3" >"$work/tests-$1.log" 2>&1 &&
        cmake --build "$tests" -j"$jobs" --target "${golden[@]}" >>"$work/tests-$1.log" 2>&1 ||
        { tail -n 30 "$work/tests-$1.log" >&2; fail "the test tree $tests does not build for $1"; }
}

# run_golden NAME WHOSE [CTEST OPTION...]: the golden suites of the test
# tree as golden_test_tree last made it for NAME; WHOSE names the programs
# in the failure. Sets passed and skipped, the counts of the run.
run_golden() {
    local log=$work/golden-$1.log
    ctest --test-dir "$tests" --output-on-failure --no-tests=error -j"$jobs" \
        -L "^($(IFS='|' && echo "${golden[*]}"))\$" "${@:3}" >"$log" 2>&1 || {
        grep -E 'Failed|\*\*\*' "$log" | head -n 40 >&2 || true
        fail "$1: $2 fail the golden suites (log above)"
    }
    # shellcheck disable=SC2034 # the stage reads them
    read -r passed skipped < <(ctest_counts "$log")
}
