#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The browser page: builds the site (cmake/toolchains/web.cmake, in build-web) and
# the native programs, runs the WebAssembly programs' golden cases under
# node where that script exists, then drives the page in Chromium,
# Firefox and WebKit through its labelled controls, from file:// and from
# a local server (tests/web/page_test.py, running the checks of each
# area's module of tests/web/, the engines started by
# tests/web/browsers.py): reports, statuses and command lines against the
# native programs on the same files, the pictures against the files'
# bytes and vondle's report, keyboard-only runs, Save, Copy, Cancel,
# progress and memory on a big pair, bad inputs, the console, every
# request the page makes, and an accessibility audit (axe-core); and
# holds the scripts to one way of writing them (ESLint).
#
# Firefox is driven by puppeteer-core, the audit is axe-core and the
# scripts are held to one way of writing them by ESLint (eslint.config.js),
# all from npm, pinned by tests/web/package-lock.json and installed by
# `npm ci` into build-web/npm (node_modules never in the tree).
#
# DRAVELIN_WEB_TREE names the web build (default build-web),
# DRAVELIN_WEB_NATIVE_TREE the native one (default build, which
# tests/run_all.sh has built), DRAVELIN_WEB_ENGINES the engines (default
# chromium,firefox,webkit). DRAVELIN_WEB_SCREENSHOT=web/screenshot.png
# also remakes the README's picture of the page (below). A missing tool skips
# what needs it (tests/support/skips.sh), except under CI=true, where it
# fails the stage.
source "$(dirname "$0")/../support/stage.sh" web
# No __pycache__ in the tree from importing tests/web/browsers.py.
export PYTHONDONTWRITEBYTECODE=1
build=${DRAVELIN_WEB_TREE:-build-web}
native=${DRAVELIN_WEB_NATIVE_TREE:-build}

engines=${DRAVELIN_WEB_ENGINES:-chromium,firefox,webkit}
lacking() {  # $1 what, $2 its Debian packages, $3 the part (default: the stage)
    skip "${3:-the stage}" "$1 is missing (Debian: $2)"
}
needs_tools "the stage" emscripten em++ || exit 0
needs_tools "the stage" nodejs node || exit 0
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
    lacking "python3's selenium" python3-selenium
    exit 0
fi
usable=
for engine in ${engines//,/ }; do
    missing=$(cd tests/web && "$python" -c 'import browsers, sys; print(" ".join(browsers.missing(sys.argv[1])))' "$engine")
    if [ "$engine" = firefox ] && ! command -v npm >/dev/null; then
        missing="${missing:+$missing }npm"
    fi
    if [ -n "$missing" ]; then
        lacking "what $engine needs" "$missing" "$engine"
        continue
    fi
    usable=${usable:+$usable,}$engine
done
[ -n "$usable" ] || exit 0

scratch_folder

cmake --preset default -B "$native" >"$work/native.log" 2>&1 &&
    cmake --build "$native" -j"$jobs" --target tresk vondle >>"$work/native.log" 2>&1 ||
    { tail -n 30 "$work/native.log" >&2; fail "the native build in $native failed"; }
# The disassembler's pinned sources, which the web build takes from the
# cache that this downloads them into (cmake/scripts/fetch_disassembler.cmake).
cmake -P cmake/scripts/fetch_disassembler.cmake >"$work/fetch.log" 2>&1 ||
    { cat "$work/fetch.log" >&2; fail "the disassembler's sources could not be fetched"; }
cmake --preset web -B "$build" >"$work/web.log" 2>&1 &&
    cmake --build "$build" -j"$jobs" >>"$work/web.log" 2>&1 ||
    { tail -n 30 "$work/web.log" >&2; fail "the web build in $build failed"; }

# cmake/toolchains/web.cmake takes the emscripten the environment names: EMSCRIPTEN,
# EMSDK (an emsdk checkout), the em-config on PATH. Each is this
# machine's emscripten, reached through a folder of links laid out as
# that way finds it, and a project of one line says which it was given.
mkdir -p "$work/emscripten/probe" "$work/emscripten/emsdk/upstream" "$work/emscripten/bin"
emscripten=$(dirname "$(readlink -f "$(command -v em++)")")
[ -f "$emscripten/cmake/Modules/Platform/Emscripten.cmake" ] ||
    emscripten=$(em-config EMSCRIPTEN_ROOT)
ln -s "$emscripten" "$work/emscripten/root"
ln -s "$emscripten" "$work/emscripten/emsdk/upstream/emscripten"
for file in "$emscripten"/*; do
    ln -s "$file" "$work/emscripten/bin/"
done
rm -f "$work/emscripten/bin/em-config"
printf '#!/bin/sh\nexec "%s/em-config" "$@"\n' "$(dirname "$(command -v em-config)")" >"$work/emscripten/bin/em-config"
chmod +x "$work/emscripten/bin/em-config"
printf 'cmake_minimum_required(VERSION 3.20)\nproject(probe CXX)\nmessage(STATUS "emscripten: ${DRAVELIN_EMSCRIPTEN_ROOT}")\n' \
    >"$work/emscripten/probe/CMakeLists.txt"
found_by() {  # $1 the folder expected, then the environment's settings
    local expected=$1 said
    shift
    rm -rf "$work/emscripten/tree"
    # no preset: a project of its own, with the toolchain file alone
    said=$(env "$@" cmake -S "$work/emscripten/probe" -B "$work/emscripten/tree" \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/web.cmake" 2>&1 | sed -n 's/^-- emscripten: //p')
    [ "$said" = "$expected" ] || fail "cmake/toolchains/web.cmake with $* took the emscripten at '$said', not $expected"
}
found_by "$work/emscripten/root" EMSCRIPTEN="$work/emscripten/root"
found_by "$work/emscripten/emsdk/upstream/emscripten" EMSDK="$work/emscripten/emsdk"
found_by "$work/emscripten/bin" PATH="$work/emscripten/bin:$PATH"
echo "web: cmake/toolchains/web.cmake finds emscripten from EMSCRIPTEN, EMSDK and the em-config on PATH"
[ -f "$build/site/index.html" ] && [ -f "$build/site/programs.js" ] ||
    fail "$build/site lacks index.html or programs.js"
echo "web: the site is $(du -sk "$build/site" | cut -f1) KiB in $(ls "$build/site" | wc -l) files"
run_check() {  # the check's command: its last line said, or its failures
    "$@" >"$work/check.log" 2>&1 || { tail -n 30 "$work/check.log" >&2; fail "$2 failed"; }
    echo "web: $(tail -n 1 "$work/check.log")"
}
# Before any browser, the built site read as files (its policy, what it
# loads, the network calls its scripts name) and the page's worker run
# under node with every network interface a trap: a request outside the
# page fails here whatever an engine shows of it.
run_check "$python" tests/web/site_policy_test.py "$build/site"
# The page's scripts in the order index.html loads them, each name they
# share defined once, before the scripts that use it.
run_check node tests/web/script_order_test.js "$build/site"
run_check node tests/web/worker_requests_test.js "$build/site" "$native"

# The WebAssembly programs' golden cases under node, where that test is.
if [ -f tests/web/node_golden.sh ]; then
    bash tests/web/node_golden.sh "$build"
fi
# The web build's scan of equal bytes against the native program's.
run_check "$python" tests/web/scan_offsets_test.py "$build" "$native"
# The page's own parts that need no browser, under node: the report
# view's text, the byte view's blocks, what each difference is by the
# relocation tables, the worker's file system, the
# page's rules (the site's rules module) against the native programs, the
# disassembler against ndisasm (tests/web/opcodes16.asm assembled by nasm,
# and the samples), and the instruction pairs it gives at a difference.
node_test() {
    node "$@" >"$work/node-test.log" 2>&1 ||
        { tail -n 30 "$work/node-test.log" >&2; fail "$1 failed"; }
    echo "web: $(tail -n 1 "$work/node-test.log")"
}
node_test tests/web/report_text_test.js
node_test tests/web/difference_blocks_test.js
node_test tests/web/relocated_words_test.js
node_test tests/web/file_window_fs_test.js
node_test tests/web/program_rules_test.js "$build/site" "$native"
if command -v nasm >/dev/null && command -v ndisasm >/dev/null; then
    node_test tests/web/disassembler_test.js "$build/site"
else
    lacking "nasm and ndisasm" nasm "the disassembler against ndisasm"
fi
node_test tests/web/instruction_pair_test.js "$build/site"

# The npm tools, as the lock file pins them, beside the web build.
modules=$build/npm/node_modules
if command -v npm >/dev/null && { ! cmp -s tests/web/package-lock.json "$build/npm/package-lock.json" || [ ! -d "$modules" ]; }; then
    mkdir -p "$build/npm"
    cp tests/web/package.json tests/web/package-lock.json "$build/npm/"
    (cd "$build/npm" && npm ci --ignore-scripts --no-audit --no-fund) >"$work/npm.log" 2>&1 ||
        { tail -n 20 "$work/npm.log" >&2; fail "npm ci of tests/web/package-lock.json failed"; }
fi

# The page's scripts, the benchmark's and the tests' are written one way
# (eslint.config.js): any finding of the ESLint the lock file pins fails
# the stage.
if [ -x "$modules/.bin/eslint" ]; then
    scripts=(web/*.js web/*/*.js bench/web/*.js tests/web/*.js tests/web/probes/*.js eslint.config.js)
    NODE_PATH=$modules "$modules/.bin/eslint" --max-warnings 0 "${scripts[@]}" >"$work/lint.log" 2>&1 ||
        { cat "$work/lint.log" >&2; fail "ESLint's findings in the page's scripts (eslint.config.js)"; }
    echo "web: ESLint: ${#scripts[@]} scripts written one way"
else
    lacking "ESLint (npm ci of tests/web/package-lock.json)" npm "the lint"
fi

# The README's picture is of FreeDOS's COMMAND.COM, from the boot floppy
# stage 70 boots (DRAVELIN_FREEDOS_IMG or ../shared/freedos/FDBOOT.IMG
# beside the tree), against its memory image.
picture=()
if [ -n "${DRAVELIN_WEB_SCREENSHOT:-}" ]; then
    floppy=${DRAVELIN_FREEDOS_IMG:-$PWD/../shared/freedos/FDBOOT.IMG}
    command -v mcopy >/dev/null || fail "the README's picture needs mcopy (Debian: mtools)"
    mcopy -n -i "$floppy" ::COMMAND.COM "$work/COMMAND.COM" ||
        fail "the README's picture: no COMMAND.COM from $floppy (set DRAVELIN_FREEDOS_IMG)"
    picture=("$PWD/$DRAVELIN_WEB_SCREENSHOT" "$work/COMMAND.COM")
fi
# The browsers keep what they write beside their profiles: WebKit saves
# into the home folder, and Chromium and Firefox keep crash report
# settings in ~/.config, so the home folder is the stage's own (caches
# stay where they are).
mkdir -p "$work/home"
caches=${XDG_CACHE_HOME:-$HOME/.cache}
in_browsers() {  # the page's test, then its arguments after the ones all take
    local test=$1
    shift
    HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
        XDG_CACHE_HOME=$caches "$python" "$test" "$build/site" "$native" "$work" "$modules" "$usable" "$@"
}
in_browsers tests/web/page_test.py "${picture[@]}"
