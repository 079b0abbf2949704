#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# Makes OUTDIR/dravelin-VERSION-windows.zip and prints its path:
#
#   x86-64/tresk.exe x86-64/vondle.exe   64-bit, from build-win
#   x86/tresk.exe    x86/vondle.exe      32-bit, from build-win32
#   README.txt LICENSE.txt tresk.txt vondle.txt
#
# The programs are stripped copies from the two Release trees, which are
# configured and built here when they are not. The texts end their lines
# with CR LF, as Windows editors expect; the manual pages are rendered as
# plain text, without the overstrikes of bold and underline.
#
# One commit gives the same bytes on every run and machine with the same
# tools: every entry carries the release's time stamp (SOURCE_DATE_EPOCH,
# else the last commit's time: cmake/scripts/source_date_epoch.cmake), taken as UTC,
# with fixed permissions, in sorted order, and zip -X stores no owners or
# further times. The linker writes no time into the programs (see
# cmake/toolchains/mingw-w64-common.cmake), and strip writes the release's.
#
#   bash cmake/scripts/windows-zip.sh OUTDIR
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: windows-zip.sh OUTDIR" >&2
    exit 2
fi
mkdir -p "$1"
outdir=$(cd "$1" && pwd)
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)
export LC_ALL=C TZ=UTC

fail() {
    echo "windows-zip: $*" >&2
    exit 1
}

for tool in cmake zip x86_64-w64-mingw32-g++ i686-w64-mingw32-g++; do
    command -v "$tool" >/dev/null ||
        fail "$tool is missing (Debian: cmake zip g++-mingw-w64-x86-64 g++-mingw-w64-i686)"
done
source cmake/scripts/render_page.sh || fail "neither mandoc nor groff is installed (Debian: mandoc)"

if [ -f cmake/scripts/source_date_epoch.cmake ]; then
    epoch=$(cmake -P cmake/scripts/source_date_epoch.cmake)
else
    epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || true)}
fi
[[ $epoch =~ ^[0-9]+$ ]] || fail "no time stamp: set SOURCE_DATE_EPOCH"
# strip, too, stamps the programs it writes: with this, at the release's time.
export SOURCE_DATE_EPOCH=$epoch

cache_value() {  # $1 tree, $2 cache entry
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# Configures the tree $1 with its preset $2 if it has no cache yet, and
# brings its two programs up to date with the sources.
build_tree() {
    if [ ! -f "$1/CMakeCache.txt" ]; then
        cmake --preset "$2" >/dev/null
    fi
    local type
    type=$(cache_value "$1" CMAKE_BUILD_TYPE)
    [ "$type" = Release ] || fail "$1 is a ${type:-plain} build; the archive takes Release builds"
    cmake --build "$1" -j"$jobs" --target tresk vondle >/dev/null
    [ -f "$1/tresk.exe" ] && [ -f "$1/vondle.exe" ] || fail "$1 is not a Windows build tree"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=$work/files
mkdir -p "$files"

for build in "build-win windows x86-64" "build-win32 windows32 x86"; do
    set -- $build
    build_tree "$1" "$2"
    mkdir -p "$files/$3"
    strip=$(cache_value "$1" CMAKE_STRIP)
    for program in tresk vondle; do
        "$strip" -o "$files/$3/$program.exe" "$1/$program.exe"
    done
done
version=$(cache_value build-win CMAKE_PROJECT_VERSION)

with_crlf() { sed 's/\r*$/\r/'; }
sed "s/@VERSION@/$version/" cmake/texts/windows-readme.txt | with_crlf >"$files/README.txt"
with_crlf <LICENSE >"$files/LICENSE.txt"
for page in tresk vondle; do
    render_page "man/$page.1" | with_crlf >"$files/$page.txt"
done

find "$files" -type f -name '*.exe' -exec chmod 0755 {} +
find "$files" -type f ! -name '*.exe' -exec chmod 0644 {} +
find "$files" -exec touch -h -d "@$epoch" {} +

name=dravelin-$version-windows.zip
(
    cd "$files"
    find . -type f | sed 's|^\./||' | sort | zip -q -X -D -@ "$work/$name"
)
mv -f "$work/$name" "$outdir/$name"
echo "$outdir/$name"
