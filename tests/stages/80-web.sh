#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The browser page: builds the site (cmake/web.cmake, in build-web) and
# the native programs, runs the WebAssembly programs' golden cases under
# node where that script exists, then drives the page in headless
# Chromium through its labelled controls, from file:// and from a local
# server (tests/web/page_test.py): reports, statuses and command lines
# against the native programs on the same files, the pictures against the
# files' bytes, keyboard-only runs, Save, Cancel, bad inputs, the console
# and every request the page makes.
#
# DRAVELIN_WEB_TREE names the web build (default build-web),
# DRAVELIN_WEB_NATIVE_TREE the native one (default build, which
# tests/run_all.sh has built). DRAVELIN_WEB_SCREENSHOT=web/screenshot.png
# also remakes the README's picture of the page.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)
build=${DRAVELIN_WEB_TREE:-build-web}
native=${DRAVELIN_WEB_NATIVE_TREE:-build}

for tool in em++ node chromium chromedriver; do
    if ! command -v "$tool" >/dev/null; then
        echo "web: skipped, $tool is missing (Debian: emscripten nodejs chromium chromium-driver python3-selenium)"
        exit 0
    fi
done
# Debian's selenium belongs to Debian's python3, which another python3
# earlier on PATH may not see.
python=
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import selenium' 2>/dev/null; then
        python=$candidate
        break
    fi
done
if [ -z "$python" ]; then
    echo "web: skipped, python3 cannot import selenium (Debian: python3-selenium)"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "web: FAILED: $*" >&2
    exit 1
}

cmake -S . -B "$native" >"$work/native.log" 2>&1 &&
    cmake --build "$native" -j"$jobs" --target tresk vondle >>"$work/native.log" 2>&1 ||
    { tail -n 30 "$work/native.log" >&2; fail "the native build in $native failed"; }
toolchain=()
[ -f "$build/CMakeCache.txt" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/web.cmake)
cmake -S . -B "$build" "${toolchain[@]}" >"$work/web.log" 2>&1 &&
    cmake --build "$build" -j"$jobs" >>"$work/web.log" 2>&1 ||
    { tail -n 30 "$work/web.log" >&2; fail "the web build in $build failed"; }
[ -f "$build/site/index.html" ] && [ -f "$build/site/programs.js" ] ||
    fail "$build/site lacks index.html or programs.js"
echo "web: the site is $(du -sk "$build/site" | cut -f1) KiB in $(ls "$build/site" | wc -l) files"

# The WebAssembly programs' golden cases under node, where that test is.
if [ -f tests/web/node_golden.sh ]; then
    bash tests/web/node_golden.sh "$build"
fi

screenshot=${DRAVELIN_WEB_SCREENSHOT:+$PWD/$DRAVELIN_WEB_SCREENSHOT}
"$python" tests/web/page_test.py "$build/site" "$native" "$work" $screenshot
