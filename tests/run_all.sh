#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# Builds and runs every test: the native suite first (CMakePresets.json's
# default build, in build/), then each stage in tests/stages/, or only
# those whose numbers are given (bash tests/run_all.sh 35 80), or none
# (bash tests/run_all.sh native).
#
# A stage that lacks what a part of it needs skips that part and says why
# (tests/support/skips.sh): one line "STAGE: PART: REASON" in the file
# DRAVELIN_SKIPPED names, which this run sets and lists at its end. Under
# CI=true only a cause .ci/run cannot mend may skip. A stage that tells of
# a skip ("... skipped, ...") missing from that list fails the run, and so
# does a file under /etc that changed while the tests ran: the tests change
# nothing outside the tree but caches (~/.cache, npm's); what a stage
# needs from the system it names, and .ci/run sets it up.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

stages=()
if [ $# -eq 0 ]; then
    stages=(tests/stages/*.sh)
else
    for number in "$@"; do
        [ "$number" != native ] || continue
        found=(tests/stages/"$number"-*.sh)
        [ -e "${found[0]}" ] || { echo "run_all: no stage $number in tests/stages/" >&2; exit 2; }
        stages+=("${found[@]}")
    done
fi

run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
export DRAVELIN_SKIPPED=$run/skipped
: >"$DRAVELIN_SKIPPED"
touch "$run/started"

# The suite asked for: without GoogleTest, configure says what to install.
echo "== native suite"
cmake --preset default -DDRAVELIN_TESTS=ON
cmake --build --preset default -j"$jobs"
ctest --preset default -j"$jobs"
echo "== native suite: $SECONDS s"

# The lines of a stage's output that tell of a skip the list lacks: its
# "... skipped, ..." lines less those the list's lines print as (a count
# of skipped tests, "3 skipped, ", is no such line).
unlisted_skips() {  # $1 the stage's output
    grep -E 'skipped, ' "$1" | grep -vE '(^|[ ,(])[0-9]+ skipped, ' |
        grep -vxF -f <(sed -E 's/^([^:]*): ([^:]*): /\1: \2 skipped, /' "$DRAVELIN_SKIPPED") || true
}

for stage in "${stages[@]}"; do
    name=${stage#tests/stages/}
    echo "== $name"
    started=$SECONDS
    bash "$stage" 2>&1 | tee "$run/output"
    unlisted=$(unlisted_skips "$run/output")
    if [ -n "$unlisted" ]; then
        echo "== $name skipped without a line in the list of skips (tests/support/skips.sh):"
        echo "$unlisted"
        exit 1
    fi
    echo "== $name: $((SECONDS - started)) s"
done

changed=$(find /etc -newer "$run/started" 2>/dev/null || true)
if [ -n "$changed" ]; then
    echo "== these files under /etc changed while the tests ran; a test must name what it needs instead:"
    echo "$changed"
    exit 1
fi

count=$(wc -l <"$DRAVELIN_SKIPPED")
if [ "$count" = 0 ]; then
    echo "== all tests passed, nothing skipped"
else
    echo "== skipped (STAGE: PART: REASON):"
    sed 's/^/   /' "$DRAVELIN_SKIPPED"
    echo "== the tests that ran passed; $count parts were skipped, listed above"
fi
