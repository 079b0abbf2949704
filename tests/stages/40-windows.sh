#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The Windows programs, cross-built with mingw-w64: 64-bit in build-win,
# 32-bit in build-win32. Each tree's own tests run under wine through CTest
# (the toolchain's CMAKE_CROSSCOMPILING_EMULATOR): the host layer, and both
# programs on a console read back from its screen; then the golden tests
# of both programs, built natively in build-winhost and pointed at one tree
# and then the other (DRAVELIN_WINDOWS_DIR), run its .exe files under wine
# and expect every line to end in CR LF, and the same bytes as the Linux
# programs on names of several scripts. Last, the Windows
# archive made by cmake/scripts/windows-zip.sh: its exact list of files, its texts,
# its programs run beside the tested ones, and the same bytes from a second
# run.
source "$(dirname "$0")/../support/stage.sh" windows

needs_tools "the stage" "g++-mingw-w64-x86-64 wine wine64" x86_64-w64-mingw32-g++ wine wineboot wineserver ||
    exit 0
build32=yes
if ! command -v i686-w64-mingw32-g++ >/dev/null; then
    skip "the 32-bit build" "i686-w64-mingw32-g++ is missing (Debian: g++-mingw-w64-i686)"
    build32=no
fi

scratch_folder

# Debian's wine starts wine32's loader whenever wine32 is installed, and a
# kernel that runs no 32-bit x86 programs (its ia32 emulation off) cannot
# execute it: then no program starts at all. There the stage runs the
# 64-bit programs with the 64-bit loader, through a wine of its own first
# on PATH (wine's other commands start wine-stable by name), and leaves
# the 32-bit runs out below.
runs_32bit=yes
if [ -x /usr/lib/wine/wine ] && ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
    runs_32bit=no
    loader_folder=$PWD/build-win/wine64-loader
    mkdir -p "$loader_folder"
    for name in wine wine-stable; do
        printf '#!/bin/sh\nexec /usr/lib/wine/wine64 "$@"\n' >"$loader_folder/$name"
        chmod +x "$loader_folder/$name"
    done
    export PATH=$loader_folder:$PATH WINELOADER=/usr/lib/wine/wine64
fi

# The tree's tests run under the wine found here, also where an earlier
# configure kept another.
windows_tree() {  # $1 the preset (windows: build-win, windows32: build-win32)
    cmake --preset "$1" -DDRAVELIN_TESTS=ON -DDRAVELIN_WINE="$(command -v wine)" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v wine)" >/dev/null
    cmake --build --preset "$1" -j"$jobs"
}
windows_tree windows
if [ $build32 = yes ]; then
    windows_tree windows32
fi

# One wine configuration for both builds, beside the 64-bit programs: a
# 64-bit one made while wine32 is installed runs 32-bit programs too, and
# starting wine once (the slow part) serves both. One wine server stays up
# for all the runs of the tests (status 2: one is up already) and ends with
# the stage.
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build-win/wineprefix"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
start_wine() {
    mkdir -p "$WINEPREFIX"
    wineserver -p 2>/dev/null || [ $? -eq 2 ]
    # Also starts wine's service processes here and not inside a test, whose
    # output pipes they would inherit and hold open.
    wineboot -i >/dev/null 2>&1 || true
}
# Whether wine's own command prompt of that word size starts and answers.
starts() {  # $1 system32 (64-bit) or syswow64 (32-bit)
    wine "C:\\windows\\$1\\cmd.exe" /c echo ok >"$work/probe" 2>/dev/null || true
    [ "$(tr -d '\r' <"$work/probe")" = ok ]
}
start_wine
if ! starts system32; then
    # A configuration made before wine32 was installed has no 32-bit system
    # files, and with wine32 there no program starts in it at all ("could
    # not load kernel32.dll"). A new one has both.
    echo "windows: $WINEPREFIX cannot start programs; making it anew"
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    start_wine
    starts system32 || fail "wine starts no program in a new $WINEPREFIX"
fi
run32=$build32
if [ $build32 = yes ] && [ $runs_32bit = no ]; then
    skip_beyond_ci "the 32-bit programs' runs" "this kernel runs no 32-bit x86 programs, so wine32's loader does not start"
    run32=no
elif [ $build32 = yes ] && ! starts syswow64; then
    # 64-bit programs start, so the configuration is sound: wine itself has
    # no 32-bit half, and a new configuration would not help.
    skip_beyond_ci "the 32-bit programs' runs" "wine cannot start them (Debian: wine32:i386, which a mirror may not install beside this machine's libc)"
    run32=no
fi

ctest --preset windows -j"$jobs"
if [ $run32 = yes ]; then
    ctest --preset windows32 -j"$jobs"
fi

# The golden tests from one native tree, configured for each Windows tree
# in turn: only the harness and the links are built again for the second.
golden=()
for source in tests/*golden*_test.cpp; do
    golden+=("$(basename "$source" .cpp)")
done
golden_suite() {  # $1 Windows tree
    echo "windows: golden tests of $1"
    cmake --preset default -B build-winhost -DDRAVELIN_WINDOWS_DIR="$PWD/$1" >/dev/null
    cmake --build build-winhost -j"$jobs" --target "${golden[@]}"
    ctest --test-dir build-winhost --output-on-failure --no-tests=error -j"$jobs" -L golden
}
golden_suite build-win
if [ $run32 = yes ]; then
    golden_suite build-win32
fi

# The archive needs both builds, zip and a renderer of the manual pages.
needs_tools "the archive" "zip unzip" zip unzip || exit 0
if ! command -v mandoc >/dev/null && ! command -v groff >/dev/null; then
    skip "the archive" "neither mandoc nor groff is installed (Debian: mandoc)"
    exit 0
fi
if [ $build32 = no ]; then
    skip "the archive" "it needs the 32-bit build"
    exit 0
fi

zip_path=$(bash cmake/scripts/windows-zip.sh build-wzip)
# Permissions and time zone come from the script, not from whoever runs it.
again=$(umask 077 && TZ=Pacific/Kiritimati bash cmake/scripts/windows-zip.sh build-wzip-again)
cmp "$zip_path" "$again" || fail "two runs of cmake/scripts/windows-zip.sh gave different archives"

expected='LICENSE.txt
README.txt
tresk.txt
vondle.txt
x86-64/tresk.exe
x86-64/vondle.exe
x86/tresk.exe
x86/vondle.exe'
listed=$(unzip -Z1 "$zip_path")
[ "$listed" = "$expected" ] || fail "$zip_path holds, in this order:
$listed"

unzip -q "$zip_path" -d "$work/zip"
for text in LICENSE.txt README.txt tresk.txt vondle.txt; do
    [ -s "$work/zip/$text" ] || fail "$text is empty"
    if LC_ALL=C grep -q -v $'\r$' "$work/zip/$text"; then
        fail "$text has a line that does not end in CR LF"
    fi
    if LC_ALL=C grep -q $'\b' "$work/zip/$text"; then
        fail "$text keeps the overstrikes of bold or underline"
    fi
done
grep -q '^NAME' "$work/zip/tresk.txt" || fail "tresk.txt is not the rendered manual page"

pe_field() {  # $1 file, $2 offset from the PE signature, $3 width in bytes
    local pe
    pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    od -An -tu"$3" -j$((pe + $2)) -N"$3" "$1" | tr -d ' '
}
# The programs of one folder: their machine (8664h x86-64, 14Ch x86), no
# symbols left, and the reports of the tested builds, byte for byte.
check_programs() {  # $1 folder, $2 its build tree, $3 machine, $4 run them
    local folder=$1 tree=$PWD/$2 program run exe
    for program in tresk vondle; do
        exe=$work/zip/$folder/$program.exe
        [ "$(pe_field "$exe" 4 2)" = "$3" ] || fail "$folder/$program.exe is not an $folder program"
        [ "$(pe_field "$exe" 16 4)" = 0 ] || fail "$folder/$program.exe is not stripped"
    done
    [ "$4" = yes ] || return 0
    for run in "tresk PROG.EXE PROG2.EXE" "vondle prog"; do
        set -- $run
        (cd samples && wine "$work/zip/$folder/$1.exe" "${@:2}" >"$work/packed.out" &&
            wine "$tree/$1.exe" "${@:2}" >"$work/built.out") ||
            fail "$folder: $run did not run under wine"
        [ -s "$work/packed.out" ] || fail "$folder/$1.exe printed nothing: $run"
        cmp "$work/packed.out" "$work/built.out" ||
            fail "$folder/$1.exe from the archive prints other bytes than the build's: $run"
    done
}
check_programs x86-64 build-win 34404 yes
check_programs x86 build-win32 332 $run32
echo "windows: $zip_path checked ($(wc -c <"$zip_path") bytes)"
