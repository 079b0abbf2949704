#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# Installation and packages: a default (Release) build installed with
# `cmake --install` under DESTDIR and a prefix, the Debian package and the
# tarball made by the `package` target, the packaged programs run beside the
# freshly built ones, and the manual pages rendered without a warning.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-pkg
jobs=$(nproc 2>/dev/null || echo 2)

if ! command -v dpkg-deb >/dev/null; then
    echo "package: skipped, no dpkg-deb on this machine"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "package: FAILED: $*" >&2
    exit 1
}

# A fresh tree configured with no build type: the default has to be an
# optimised build without assertions.
rm -rf "$build"
cmake -S . -B "$build" -DDRAVELIN_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
    fail "the default build type is not Release"
commands=$(grep '"command"' "$build/compile_commands.json") || fail "no compile commands"
if grep -v -e '-DNDEBUG' <<<"$commands" || grep -v -E -e ' -O[23s] ' <<<"$commands"; then
    fail "a source is compiled without -DNDEBUG or optimisation (above)"
fi
cmake --build "$build" -j"$jobs" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in the cache"

if command -v gzip >/dev/null; then man_suffix=.gz; else man_suffix=; fi
expected_files() {  # the installed files under the prefix $1
    printf '%s\n' "$1/bin/tresk" "$1/bin/vondle" \
        "$1/share/man/man1/tresk.1$man_suffix" "$1/share/man/man1/vondle.1$man_suffix" | sort
}

# Runs of both programs on the samples, as text: stdout, stderr, status.
runs_of() {  # $1 the folder holding tresk and vondle
    local bin=$1 status
    (
        cd samples
        for run in "tresk PROG.EXE PROG2.EXE" "tresk PROG.EXE PROG2.EXE -H100" \
            "vondle prog" "vondle prog -X" "tresk PROG.EXE" "vondle nosuch"; do
            set -- $run
            status=0
            "$bin/$1" "${@:2}" >"$work/out" 2>"$work/err" || status=$?
            echo "== $run: status $status"
            cat "$work/out"
            echo "== stderr"
            cat "$work/err"
        done
    )
}
runs_of "$PWD/$build" >"$work/built.txt"
grep -q '^== tresk PROG.EXE PROG2.EXE: status 0$' "$work/built.txt" &&
    grep -q '^== vondle prog: status 0$' "$work/built.txt" &&
    grep -q '^  800h    28h    CCh$' "$work/built.txt" &&
    grep -q '^Program                     = PROG.EXE$' "$work/built.txt" ||
    fail "the freshly built programs do not report on the samples"

same_runs() {  # $1 the folder of the programs under test, $2 what they are
    runs_of "$1" >"$work/runs.txt"
    if ! cmp -s "$work/built.txt" "$work/runs.txt"; then
        diff "$work/built.txt" "$work/runs.txt" >&2 || true
        fail "$2 do not behave as the freshly built ones"
    fi
}

# cmake --install honours DESTDIR and the prefix, and installs nothing else.
DESTDIR="$work/destdir" cmake --install "$build" --prefix /opt/dravelin >/dev/null
(cd "$work/destdir" && find . -type f | sed 's|^\./|/|' | sort) >"$work/installed.txt"
if ! expected_files /opt/dravelin | cmp -s - "$work/installed.txt"; then
    expected_files /opt/dravelin | diff - "$work/installed.txt" >&2 || true
    fail "cmake --install put other files in place than expected"
fi
same_runs "$work/destdir/opt/dravelin/bin" "the installed programs"

# The one documented command makes both packages.
cmake --build "$build" --target package >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "the package target failed"; }
debs=("$build"/dravelin_"$version"_*.deb)
deb=${debs[0]}
tarball=$build/dravelin-$version-Linux.tar.gz
[ -f "$deb" ] || fail "no dravelin_${version}_*.deb in $build"
[ -f "$tarball" ] || fail "no $tarball"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = dravelin ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "package version is '$(field Version)'"
[ "$(field Section)" = utils ] || fail "package section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "the package has no maintainer"
[ -n "$(field Description)" ] || fail "the package has no description"
depends=$(field Depends)
for library in libc6 libstdc++6; do
    awk -v library="$library" -F', *' '
        { for (i = 1; i <= NF; i++) { split($i, words, " "); if (words[1] == library) found = 1 } }
        END { exit !found }' <<<"$depends" || fail "Depends '$depends' lacks $library"
done

# The package's files, their modes and owners: programs 0755, pages 0644.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort >"$work/deb-list.txt"
{
    for program in tresk vondle; do echo "-rwxr-xr-x root/root ./usr/bin/$program"; done
    for page in tresk vondle; do echo "-rw-r--r-- root/root ./usr/share/man/man1/$page.1$man_suffix"; done
} | sort >"$work/deb-expected.txt"
if ! cmp -s "$work/deb-expected.txt" "$work/deb-list.txt"; then
    diff "$work/deb-expected.txt" "$work/deb-list.txt" >&2 || true
    fail "the .deb holds other files than expected"
fi
tar -tzf "$tarball" | grep -v '/$' | sort >"$work/tar-list.txt"
if ! expected_files "dravelin-$version-Linux" | cmp -s - "$work/tar-list.txt"; then
    expected_files "dravelin-$version-Linux" | diff - "$work/tar-list.txt" >&2 || true
    fail "the .tar.gz holds other files than expected"
fi

# What dpkg -i would unpack: the same programs, stripped.
dpkg-deb -x "$deb" "$work/deb"
same_runs "$work/deb/usr/bin" "the programs of the .deb"
mkdir "$work/tgz"
tar -xzf "$tarball" -C "$work/tgz"
same_runs "$work/tgz/dravelin-$version-Linux/bin" "the programs of the .tar.gz"
if command -v file >/dev/null; then
    for program in tresk vondle; do
        file "$work/deb/usr/bin/$program" | grep -q ', stripped' ||
            fail "the packaged $program is not stripped"
    done
fi

# The manual pages: clean under every formatter this machine has, found by
# name by man, and their examples in step with the programs' real output.
pages_dir=$work/deb/usr/share/man
for page in tresk vondle; do
    packaged=$pages_dir/man1/$page.1$man_suffix
    if [ -n "$man_suffix" ]; then
        gzip -t "$packaged" || fail "$packaged is no valid gzip file"
        gzip -dc "$packaged" | cmp -s - "man/$page.1" || fail "the packaged $page.1 is not man/$page.1"
    fi
    if command -v mandoc >/dev/null; then
        lint=$(mandoc -Tlint "man/$page.1" 2>&1) || true
        [ -z "$lint" ] || fail "mandoc -Tlint man/$page.1: $lint"
    fi
    if command -v groff >/dev/null; then
        warnings=$(groff -ww -z -man "man/$page.1" 2>&1) || true
        [ -z "$warnings" ] || fail "groff -ww man/$page.1: $warnings"
    fi
    if command -v man >/dev/null; then
        export MANPAGER=cat MANWIDTH=80
        warnings=$(man --warnings=w -l "$packaged" 2>&1 >"$work/rendered.txt") || true
        [ -z "$warnings" ] || fail "man -l $packaged: $warnings"
        man -M "$pages_dir" "$page" 2>&1 | grep -q '^NAME' || fail "man does not find $page by name"
    fi
done

render() {  # $1 the page's source; plain text, no overstrikes
    if command -v mandoc >/dev/null; then
        mandoc -Tascii "$1" | sed 's/.\x08//g'
    else
        groff -Tascii -man -P-cbou "$1" 2>/dev/null
    fi
}
if command -v mandoc >/dev/null || command -v groff >/dev/null; then
    example_in_page() {  # $1 the page, $2... the command run in the page's example
        local page=$1 line
        shift
        render "man/$page.1" >"$work/page.txt"
        "$@" | expand >"$work/example.txt"
        while IFS= read -r line; do
            [ -n "$line" ] || continue
            grep -qF -- "$line" "$work/page.txt" ||
                fail "the example of $page.1 lacks the line '$line' of its real output"
        done <"$work/example.txt"
    }
    example_in_page tresk sh -c "cd samples && '$PWD/$build/tresk' PROG.EXE PROG2.EXE"
    example_in_page vondle "$build/vondle" samples/prog
fi

echo "package: ok: $(basename "$deb"), $(basename "$tarball"), DESTDIR install, manual pages"
