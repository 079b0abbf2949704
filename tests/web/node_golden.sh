#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The golden tests of both programs, and the fault tests that run them
# whole, against the web build's node programs (build-web/node/tresk and
# vondle: the same WebAssembly build as the page's, with node's file
# system), from the tests' own tables. tests/stages/80-web.sh runs it:
#
#   bash tests/web/node_golden.sh [WEB_BUILD [TEST_TREE]]
#
# WEB_BUILD (default build-web) is configured by the web preset and
# built when it is not; TEST_TREE (default build-web-node) is a native
# tree of the default preset whose tests run WEB_BUILD/node's programs
# under node (-DDRAVELIN_PROGRAM_DIR, -DDRAVELIN_PROGRAM_EMULATOR=node). The cases
# that node cannot express are skipped, each with its reason
# (whyNodeCannotRun in tests/support/fixtures.h). Without em++ or node it
# says so and succeeds.
set -euo pipefail
cd "$(dirname "$0")/../.."
web=${1:-build-web}
tests=${2:-build-web-node}
jobs=$(nproc 2>/dev/null || echo 2)
stage="node golden"
source tests/support/skips.sh
for tool in em++:emscripten node:nodejs; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        skip "the node programs' tests" "${tool%%:*} is missing (Debian: ${tool#*:})"
        exit 0
    fi
done
log=$(mktemp)
trap 'rm -f "$log"' EXIT
step() {  # $1 what, then the command
    local what=$1
    shift
    "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "node golden: $what failed" >&2; exit 1; }
}
if [ ! -f "$web/CMakeCache.txt" ]; then
    step "configuring $web" cmake --preset web -B "$web"
fi
step "building $web" cmake --build "$web" -j"$jobs" --target tresk_node vondle_node
programs=$(cd "$web/node" && pwd)
step "configuring $tests" cmake --preset default -B "$tests" -DDRAVELIN_TESTS=ON -DDRAVELIN_PROGRAM_DIR="$programs" \
    -DDRAVELIN_PROGRAM_EMULATOR=node
groups=(tresk_golden_test vondle_golden_test fault_test)
step "building $tests" cmake --build "$tests" -j"$jobs" --target "${groups[@]}"
labels=$(IFS='|'; echo "${groups[*]}")
if ! ctest --test-dir "$tests" -j"$jobs" -L "$labels" -V >"$log" 2>&1; then
    grep -E -e 'Failure|FAILED|Expected|Which is|Actual' "$log" | head -100 >&2
    grep -E '^[0-9]+% tests passed|^\s+[0-9]+ - .*\(Failed\)' "$log" >&2
    echo "node golden: failed" >&2
    exit 1
fi
# ctest's summary line, and how many cases each reason skipped: the line
# after each "Skipped" of a test's output (ctest -V gives it "N: ").
grep -E '^[0-9]+% tests passed' "$log" | sed 's/^/node golden: /'
sed -n '/: Skipped$/{n;s/^[0-9]*: //p}' "$log" | sort | uniq -c | sed 's/^ */node golden: skipped /'
