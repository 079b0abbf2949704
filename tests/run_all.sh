#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# Builds and runs every test: the native suite first, then each further
# stage in tests/stages/ (each one says so and passes when this machine
# lacks the tools it needs; .ci/run installs them all).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

for stage in tests/stages/*.sh; do
    [ -e "$stage" ] || continue
    echo "== ${stage#tests/stages/}"
    started=$SECONDS
    bash "$stage"
    echo "== ${stage#tests/stages/}: $((SECONDS - started)) s"
done
echo "== all tests passed"
