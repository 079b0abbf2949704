#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The Windows programs: tresk.exe and vondle.exe cross-built with mingw-w64
# in build-win, whose own host test CTest runs under wine (the toolchain's
# CMAKE_CROSSCOMPILING_EMULATOR); then the golden tests of both programs,
# built natively in build-winhost and pointed at build-win, run the .exe
# files under wine and expect every line to end in CR LF.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)

for tool in x86_64-w64-mingw32-g++ wine wineboot wineserver; do
    if ! command -v "$tool" >/dev/null; then
        echo "windows: skipped, $tool is missing (Debian: g++-mingw-w64-x86-64 wine wine64)"
        exit 0
    fi
done

toolchain=()
if [ ! -f build-win/CMakeCache.txt ]; then
    toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)
fi
cmake -S . -B build-win "${toolchain[@]}"
cmake --build build-win -j"$jobs"

# A wine configuration of our own, beside the programs it runs; creating it
# is the slow part of a first run. One wine server stays up for all the
# runs of the tests (status 2: one is up already) and ends with the stage.
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build-win/wineprefix"
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || [ $? -eq 2 ]
trap 'wineserver -k 2>/dev/null || true' EXIT
# Also starts wine's service processes here and not inside a test, whose
# output pipes they would inherit and hold open.
wineboot -i >/dev/null 2>&1

ctest --test-dir build-win --output-on-failure -j"$jobs"

cmake -S . -B build-winhost -DDRAVELIN_WINDOWS_DIR="$PWD/build-win"
golden=()
for source in tests/*golden*_test.cpp; do
    golden+=("$(basename "$source" .cpp)")
done
cmake --build build-winhost -j"$jobs" --target "${golden[@]}"
ctest --test-dir build-winhost --output-on-failure -j"$jobs" -L golden
