#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# Installation and packages: a default (Release, hardened) build installed
# with `cmake --install` under DESTDIR and a prefix, the Debian package
# built from debian/ by dpkg-buildpackage as cmake/scripts/release.sh builds it
# (the static tarballs are 65-static.sh's), the packaged programs run
# beside the freshly built ones, lintian and hardening-check on the package, the
# manual pages rendered without a warning, the licence and changelog; then
# the release command run in two copies of the tree in different folders,
# which must give the same bytes, its source tarball built and tested on
# its own, the package_source target, which must give that tarball, the
# FreeDOS package DRAVELIN.ZIP and the browser page's zip.
source "$(dirname "$0")/../support/stage.sh" package
build=build-pkg
# Debian's modes for what CPack and the release write (they follow the umask).
umask 022

needs_tools "the stage" "dpkg-dev debhelper" dpkg-deb dpkg-buildpackage dh || exit 0

scratch_folder

# A fresh tree of the package preset, which names no build type: the
# default has to be an optimised build without assertions.
rm -rf "$build"
cmake --preset package >/dev/null
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
    fail "the default build type is not Release"
commands=$(grep '"command"' "$build/compile_commands.json") || fail "no compile commands"
if grep -v -e '-DNDEBUG' <<<"$commands" || grep -v -E -e ' -O[23s] ' <<<"$commands"; then
    fail "a source is compiled without -DNDEBUG or optimisation (above)"
fi
# The hardening and path-free flags of a release build (hardening-check,
# below, looks at the programs themselves where it is installed).
hardening=(-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection
    -Wformat -Werror=format-security -fPIE -ffile-prefix-map="$(pwd -P)"=.)
case $(uname -m) in x86_64 | i?86) hardening+=(-fcf-protection) ;; esac
for flag in "${hardening[@]}"; do
    if grep -v -F -e " $flag " <<<"$commands"; then
        fail "a source is compiled without $flag (above)"
    fi
done
cmake --build --preset package -j"$jobs" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in the cache"
# The Debian package's version: this version and a Debian revision.
debian_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
[[ $debian_version == "$version"-* ]] ||
    fail "debian/changelog's version $debian_version is not of version $version"

source tests/support/debian_package.sh
source tests/support/sample_runs.sh
source tests/support/dos_package.sh
source tests/support/web_package.sh
source tests/support/architectures.sh
expected_files() {  # the installed files under the prefix $1
    printf '%s\n' "$1/bin/tresk" "$1/bin/vondle" \
        "$1/share/man/man1/tresk.1$man_suffix" "$1/share/man/man1/vondle.1$man_suffix" \
        "$1/share/doc/dravelin/copyright" "$1/share/doc/dravelin/changelog$man_suffix" | sort
}

runs_on_samples "$PWD/$build" >"$work/built.txt"
grep -q '^== tresk PROG.EXE PROG2.EXE: status 0$' "$work/built.txt" &&
    grep -q '^== vondle prog: status 0$' "$work/built.txt" &&
    grep -q '^  800h    28h    CCh$' "$work/built.txt" &&
    grep -q '^Program                     = PROG.EXE$' "$work/built.txt" ||
    fail "the freshly built programs do not report on the samples"

same_runs() {  # $1 the folder of the programs under test, $2 what they are
    runs_on_samples "$1" >"$work/runs.txt"
    same_text "$work/built.txt" "$work/runs.txt" "$2 do not behave as the freshly built ones"
}

# cmake --install honours DESTDIR and the prefix, and installs nothing else.
DESTDIR="$work/destdir" cmake --install "$build" --prefix /opt/dravelin >/dev/null
(cd "$work/destdir" && find . -type f | sed 's|^\./|/|' | sort) >"$work/installed.txt"
same_text <(expected_files /opt/dravelin) "$work/installed.txt" \
    "cmake --install put other files in place than expected"
same_runs "$work/destdir/opt/dravelin/bin" "the installed programs"

# The Debian package comes from debian/ alone: CPack's package target of a
# dynamic build makes none (it names the commands that do), nor a package
# of CPack's own choosing; the tarballs are static builds'.
if cmake --build "$build" --target package >"$work/cpack.log" 2>&1; then
    fail "the package target of a dynamic build succeeded"
fi
grep -q 'built from debian/' "$work/cpack.log" ||
    { cat "$work/cpack.log" >&2; fail "the package target of a dynamic build does not name debian/"; }
if compgen -G "$build/dravelin*[.-][a-z]*[a-z]" >/dev/null; then
    fail "the package target of a dynamic build made a package: $(echo "$build"/dravelin*)"
fi
bash cmake/scripts/release.sh "$work/debs" debian_packages >"$work/debs.log" 2>&1 ||
    { tail -n 40 "$work/debs.log" >&2; fail "cmake/scripts/release.sh debian_packages failed"; }
deb=$work/debs/dravelin_${debian_version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "cmake/scripts/release.sh made no $(basename "$deb")"

check_deb_fields "$(dpkg --print-architecture)" "$debian_version"
depends=$(field Depends)
for library in libc6 libstdc++6; do
    awk -v library="$library" -F', *' '
        { for (i = 1; i <= NF; i++) { split($i, words, " "); if (words[1] == library) found = 1 } }
        END { exit !found }' <<<"$depends" || fail "Depends '$depends' lacks $library"
done
# The line cmake/texts/debian/depends writes out for this machine, where it has
# one, is the one dpkg-shlibdeps reads (60-arch-packages.sh compares the
# other architectures').
[ -z "$(written_depends "$(field Architecture)")" ] || check_written_depends "$(field Architecture)"

# The package's files, their modes and owners: programs 0755, pages and
# documents 0644, directories 0755.
check_deb_members

# The package lists its members in name order and owned by root. The
# order must not be the file system's: that differs between machines, so
# the comparison of two builds on this one (below) would not show it.
dpkg-deb --fsys-tarfile "$deb" >"$work/members.tar"
tar -tf "$work/members.tar" | LC_ALL=C sort -c ||
    fail "the members of the deb are not in name order"
if tar -tvf "$work/members.tar" --numeric-owner | awk '$2 != "0/0"' | grep .; then
    fail "members of the deb (above) are not owned by root"
fi

# What dpkg -i would unpack: the same programs, stripped.
dpkg-deb -x "$deb" "$work/deb"
same_runs "$work/deb/usr/bin" "the programs of the .deb"
if command -v file >/dev/null; then
    for program in tresk vondle; do
        file "$work/deb/usr/bin/$program" | grep -q ', stripped' ||
            fail "the packaged $program is not stripped"
    done
else
    skip "the check that the packaged programs are stripped" "file is missing (Debian: file)"
fi

# Debian's own checks. lintian: no error and no warning (the pedantic and
# informational tags are shown, for whoever packages next).
if checker lintian lintian; then
    lintian_clean "$deb" ||
        fail "lintian finds errors or warnings in $deb (above)"
fi
# hardening-check: every check on both packaged programs. Control-flow
# marks are asked only where this machine's C library lets the linker set
# them: Debian 12's start files (Scrt1.o, crti.o) carry none, so no program
# linked there has them, however it was compiled.
if checker hardening-check devscripts; then
    options=()
    compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
    echo 'int main() { return 0; }' >"$work/probe.cpp"
    if ! "$compiler" -fcf-protection "$work/probe.cpp" -o "$work/probe" 2>/dev/null ||
        ! readelf -n "$work/probe" 2>/dev/null | grep -q 'x86 feature: IBT'; then
        options+=(--nocfprotection)
    fi
    hardening_clean "$work/deb/usr/bin" "" "${options[@]}"
fi

# The manual pages: clean under every formatter this machine has, found by
# name by man, and their examples in step with the programs' real output.
pages_dir=$work/deb/usr/share/man
for formatter in mandoc:mandoc groff:groff-base man:man-db; do
    command -v "${formatter%:*}" >/dev/null ||
        skip "the manual pages under ${formatter%:*}" "${formatter%:*} is missing (Debian: ${formatter#*:})"
done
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

# The licence and the changelogs: the copyright files, the package's
# (debian/copyright) and that of every other install (cmake/texts/debian/copyright),
# carry LICENSE's terms word for word; the changelog's latest entry is
# this version, the package's Debian changelog's the package's.
docs=$work/deb/usr/share/doc/dravelin
licence_of() {  # $1 the copyright file as installed, $2 its source
    # The stand-alone licence paragraph: it begins with its License line.
    awk '/^$/ { stand_alone = 0 }
         stand_alone && /^ / { line = substr($0, 2); print (line == "." ? "" : line) }
         (NR == 1 || previous == "") && /^License: BSD-2-Clause$/ { stand_alone = 1 }
         { previous = $0 }' "$1" >"$work/terms.txt"
    sed -n '/^Redistribution/,$p' LICENSE | cmp -s - "$work/terms.txt" ||
        fail "the licence text of $2 is not that of LICENSE"
    grep -qx 'License: BSD-2-Clause' "$1" && grep -q '^Copyright: .*The Dravelin authors$' "$1" ||
        fail "$2 does not name BSD-2-Clause and The Dravelin authors"
}
licence_of "$docs/copyright" debian/copyright
licence_of "$work/destdir/opt/dravelin/share/doc/dravelin/copyright" cmake/texts/debian/copyright
if [ -n "$man_suffix" ]; then
    changelog=$(gzip -dc "$docs/changelog.gz")
else
    changelog=$(cat "$docs/changelog")
fi
debian_changelog=$(gzip -dc "$docs/changelog.Debian.gz")
[[ $(head -n 1 <<<"$changelog") == "dravelin ($version) "* ]] ||
    fail "the latest entry of cmake/texts/debian/changelog is not version $version"
[[ $(head -n 1 <<<"$debian_changelog") == "dravelin ($debian_version) "* ]] ||
    fail "the packaged debian/changelog's latest entry is not version $debian_version"

# The release command, twice, in two copies of this tree in different
# folders (under different names), the second one under another umask and
# time zone, must give the same bytes. The copies
# are clones of HEAD where this tree is a git checkout (the release takes
# committed files), else copies of the tree less its build folders.
if command -v git >/dev/null && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    copy_tree() {
        git clone -q --no-checkout . "$1"
        git -C "$1" checkout -q --detach "$(git rev-parse HEAD)"
    }
    copies="clones of HEAD"
else
    copy_tree() {
        mkdir -p "$1"
        tar -c --exclude='./build*' --exclude=./dist . | tar -x -C "$1"
    }
    copies="copies of the tree"
fi
# The FreeDOS package needs the DOS build's compiler, zip, and, for its
# check, unzip and dpkg-parsechangelog.
dos=()
dos_missing=$(missing_tools i686-linux-gnu "")
[ -n "$dos_missing" ] || dos_missing=$(first_missing zip:zip unzip:unzip dpkg-parsechangelog:dpkg-dev)
if [ -z "$dos_missing" ]; then
    dos=(dos_zip)
else
    skip "the DOS package" "$dos_missing is missing"
fi
# The browser page's zip needs emscripten, zip, and unzip for its check.
web=()
web_missing=$(first_missing em++:emscripten zip:zip unzip:unzip)
if [ -z "$web_missing" ]; then
    web=(web_zip)
    # The web build's disassembler library, which it takes from the
    # sources cache (cmake/scripts/fetch_disassembler.cmake).
    cmake -P cmake/scripts/fetch_disassembler.cmake >"$work/fetch.log" 2>&1 ||
        { cat "$work/fetch.log" >&2; fail "the disassembler's sources could not be fetched"; }
else
    skip "the web archive" "$web_missing is missing"
fi
copy_tree "$work/one/dravelin"
(umask 077 && copy_tree "$work/two/a/longer/path/to/another")
bash "$work/one/dravelin/cmake/scripts/release.sh" "$work/one/dravelin-dist" \
    debian_packages source_tarball "${dos[@]}" "${web[@]}" >/dev/null ||
    fail "cmake/scripts/release.sh failed in $work/one/dravelin"
(umask 077 && TZ=Pacific/Kiritimati bash "$work/two/a/longer/path/to/another/cmake/scripts/release.sh" \
    "$work/two/a/longer/path/to/another-dist" debian_packages source_tarball "${dos[@]}" "${web[@]}" >/dev/null) ||
    fail "cmake/scripts/release.sh failed in $work/two/a/longer/path/to/another"
release=("$(basename "$deb")" "dravelin-$version.tar.gz")
if [ ${#dos[@]} -gt 0 ]; then
    release+=(DRAVELIN.ZIP)
fi
if [ ${#web[@]} -gt 0 ]; then
    release+=("dravelin-$version-web.zip")
fi
for archive in "${release[@]}"; do
    [ -f "$work/one/dravelin-dist/$archive" ] || fail "cmake/scripts/release.sh made no $archive"
    cmp "$work/one/dravelin-dist/$archive" "$work/two/a/longer/path/to/another-dist/$archive" ||
        fail "two releases of one source differ in $archive"
done

# The source tarball: the tree's files under dravelin-<version>/ and
# nothing else, and it builds and passes the native suite on its own.
source=$work/one/dravelin-dist/dravelin-$version.tar.gz
tar -tzf "$source" | grep -v '/$' | sort >"$work/source-list.txt"
if [ "$copies" = "clones of HEAD" ]; then
    git -C "$work/one/dravelin" ls-files | sed "s|^|dravelin-$version/|" | sort >"$work/source-expected.txt"
    same_text "$work/source-expected.txt" "$work/source-list.txt" \
        "the source tarball holds other files than git tracks"
fi
mkdir "$work/unpacked"
tar -xzf "$source" -C "$work/unpacked"
[ "$(ls -A "$work/unpacked")" = "dravelin-$version" ] || fail "the source tarball has other top folders"
unpacked=$work/unpacked/dravelin-$version
{
    cmake -S "$unpacked" --preset default -B "$work/unpacked-build" &&
        cmake --build "$work/unpacked-build" -j"$jobs" &&
        ctest --test-dir "$work/unpacked-build" --output-on-failure -j"$jobs"
} >"$work/unpacked.log" 2>&1 || {
    tail -n 40 "$work/unpacked.log" >&2
    fail "the source tarball does not build or pass its tests (files git does not track are left out)"
}


# package_source, CPack's own target for the source, gives the release's
# source tarball to the byte: in a clone, with its build folder and a file
# git does not track inside it; and outside git, in the unpacked tarball,
# with a build folder of another name inside it, stamped with the clone's
# time (outside git the time would be the changelog's).
package_source() {  # $1 the tree, $2 its build folder, $3 what it is
    cmake -S "$1" --preset package -B "$2" >/dev/null
    cmake --build "$2" --target package_source >"$work/package_source.log" 2>&1 ||
        { cat "$work/package_source.log" >&2; fail "package_source failed in $3"; }
    if ! cmp "$2/dravelin-$version.tar.gz" "$source"; then
        diff <(tar -tzf "$source") <(tar -tzf "$2/dravelin-$version.tar.gz") >&2 || true
        fail "package_source in $3 does not give the release's source tarball"
    fi
}
if [ "$copies" = "clones of HEAD" ]; then
    echo "not for the release" >"$work/one/dravelin/NOTES.TXT"
fi
package_source "$work/one/dravelin" "$work/one/dravelin/build-pkg" "a clone"
SOURCE_DATE_EPOCH=$(cmake -P "$work/one/dravelin/cmake/scripts/source_date_epoch.cmake") \
    package_source "$unpacked" "$unpacked/obj" "the unpacked source tarball"

# The FreeDOS package, read as FreeDOS's package tools read it, its source
# built.
if [ ${#dos[@]} -gt 0 ]; then
    check_dos_zip "$work/one/dravelin-dist/DRAVELIN.ZIP" "$work/one/dravelin" "$source" "$PWD/$build" \
        "$work/dos-zip"
    dos_checked=", DRAVELIN.ZIP and its source built"
else
    dos_checked=", no DRAVELIN.ZIP"
fi

# The browser page's zip, against its source tree.
if [ ${#web[@]} -gt 0 ]; then
    check_web_zip "$work/one/dravelin-dist/dravelin-$version-web.zip" "$work/one/dravelin" "$work/web-zip"
    web_checked=", the web zip"
else
    web_checked=", no web zip"
fi

echo "package: ok: $(basename "$deb"), DESTDIR install, manual pages, $checked," \
    "reproducible release ($copies), source tarball built and tested, package_source$dos_checked$web_checked"
