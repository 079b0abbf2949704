# SPDX-License-Identifier: BSD-2-Clause
# The FreeDOS package, DRAVELIN.ZIP, as cmake/scripts/release.sh makes it, and how
# it is checked, for the stages to source. check_dos_zip calls the
# sourcing stage's fail and needs tests/support/sample_runs.sh sourced and
# $jobs set.
#
# dos_zip_members prints its members, one a line, in the archive's order.
dos_zip_members() {
    printf '%s\n' APPINFO/DRAVELIN.LSM BIN/TRESK.EXE BIN/VONDLE.EXE \
        DOC/DRAVELIN/LICENSE.TXT DOC/DRAVELIN/README.TXT DOC/DRAVELIN/TRESK.TXT DOC/DRAVELIN/VONDLE.TXT \
        SOURCE/DRAVELIN/SOURCES.ZIP
}

# lsm_field LSM NAME: the value of the field NAME of the unpacked entry LSM.
lsm_field() {
    tr -d '\r' <"$1" | sed -n "s/^$2: *//p"
}

# check_dos_zip ZIP TREE TARBALL PROGRAMS SCRATCH: the package ZIP of the
# source tree TREE, read as FreeDOS's package tools read it, holds exactly
# its members, under 8.3 upper-case names, deflated and marked as made on
# MS-DOS; its texts are printable ASCII with CR LF line ends; its entry in
# APPINFO names this version, the changelog's date and maintainer, the
# licence and where the source is; and the source under SOURCE is the
# release's source tarball TARBALL file for file, from which the DOS
# programs build to BIN's bytes and the native ones to programs that print
# on the samples what this tree's in the folder PROGRAMS print. It is
# unpacked into SCRATCH, a new folder.
check_dos_zip() {
    local zip=$1 tree=$2 tarball=$3 programs=$4 scratch=$5 unpacked=$5/package
    local listed member part text count lsm version source
    version=$(sed -n 's/^project(dravelin VERSION \([0-9.]*\).*/\1/p' "$tree/CMakeLists.txt")
    mkdir "$scratch"

    listed=$(unzip -Z1 "$zip")
    for member in $listed; do
        for part in ${member//\// }; do
            [[ $part =~ ^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$ ]] ||
                fail "$member: '$part' is no upper-case 8.3 name"
        done
    done
    [ "$listed" = "$(dos_zip_members)" ] || fail "$zip holds, in this order:
$listed"
    count=$(dos_zip_members | wc -l)
    [ "$(unzip -Zv "$zip" | grep -c '^  compression method: *deflated$')" = "$count" ] ||
        fail "$zip has a member that is not deflated"
    [ "$(unzip -Zv "$zip" | grep -c '^  file system or operating system of origin: *MS-DOS')" = "$count" ] ||
        fail "$zip has a member not marked as made on MS-DOS (zip -k)"

    unzip -q "$zip" -d "$unpacked"
    for text in APPINFO/DRAVELIN.LSM DOC/DRAVELIN/LICENSE.TXT DOC/DRAVELIN/README.TXT \
        DOC/DRAVELIN/TRESK.TXT DOC/DRAVELIN/VONDLE.TXT; do
        [ -s "$unpacked/$text" ] || fail "$text is empty"
        # Every line, the last one too, ends in CR LF; no other control
        # character (no overstrike of bold or underline) and nothing
        # beyond ASCII, which every DOS code page shows alike.
        if LC_ALL=C grep -q -v $'\r$' "$unpacked/$text" ||
            [ "$(tail -c 2 "$unpacked/$text" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
            fail "$text has a line that does not end in CR LF"
        fi
        if LC_ALL=C grep -q $'[^ -~\r]' "$unpacked/$text"; then
            fail "$text has a character other than printable ASCII"
        fi
    done
    tr -d '\r' <"$unpacked/DOC/DRAVELIN/LICENSE.TXT" | cmp -s - "$tree/LICENSE" ||
        fail "LICENSE.TXT is not LICENSE"
    grep -q "^Dravelin $version for MS-DOS" "$unpacked/DOC/DRAVELIN/README.TXT" ||
        fail "README.TXT does not name version $version"
    for text in TRESK VONDLE; do
        grep -q $'^NAME\r$' "$unpacked/DOC/DRAVELIN/$text.TXT" ||
            fail "$text.TXT is not the rendered manual page"
    done

    lsm=$unpacked/APPINFO/DRAVELIN.LSM
    [ "$(head -n 1 "$lsm")" = $'Begin3\r' ] && [ "$(tail -n 1 "$lsm")" = $'End\r' ] ||
        fail "DRAVELIN.LSM is not one entry from Begin3 to End"
    [ "$(lsm_field "$lsm" Title)" = Dravelin ] || fail "DRAVELIN.LSM: Title is '$(lsm_field "$lsm" Title)'"
    [ "$(lsm_field "$lsm" Version)" = "$version" ] || fail "DRAVELIN.LSM: Version is not $version"
    [ "$(lsm_field "$lsm" Entered-date)" = \
        "$(date -u -d "$(dpkg-parsechangelog -l "$tree/cmake/texts/debian/changelog" -S Date)" +%Y-%m-%d)" ] ||
        fail "DRAVELIN.LSM: Entered-date is not the changelog's date"
    [ "$(lsm_field "$lsm" Maintained-by)" = \
        "$(dpkg-parsechangelog -l "$tree/cmake/texts/debian/changelog" -S Maintainer)" ] ||
        fail "DRAVELIN.LSM: Maintained-by is not the changelog's maintainer"
    [ -n "$(lsm_field "$lsm" Description)" ] && [ -n "$(lsm_field "$lsm" Keywords)" ] ||
        fail "DRAVELIN.LSM has no Description or no Keywords"
    [ "$(lsm_field "$lsm" Author)" = "The Dravelin authors" ] || fail "DRAVELIN.LSM: Author is not The Dravelin authors"
    [[ $(lsm_field "$lsm" Primary-site) == *'SOURCE\DRAVELIN\SOURCES.ZIP'*"dravelin-$version.tar.gz"* ]] ||
        fail "DRAVELIN.LSM's Primary-site does not name the source, SOURCE\\DRAVELIN\\SOURCES.ZIP and dravelin-$version.tar.gz"
    [ "$(lsm_field "$lsm" Platforms)" = "DOS, FreeDOS" ] || fail "DRAVELIN.LSM: Platforms is not DOS, FreeDOS"
    [ "$(lsm_field "$lsm" Copying-policy)" = BSD-2-Clause ] || fail "DRAVELIN.LSM: Copying-policy is not BSD-2-Clause"

    # The source: the tarball's files, nothing less or more.
    mkdir "$scratch/source" "$scratch/tarball"
    unzip -q "$unpacked/SOURCE/DRAVELIN/SOURCES.ZIP" -d "$scratch/source"
    tar -xzf "$tarball" -C "$scratch/tarball"
    diff -r "$scratch/tarball" "$scratch/source" >&2 ||
        fail "SOURCES.ZIP does not hold the files of $(basename "$tarball") (above)"
    source=$scratch/source/dravelin-$version

    # Built from it, the DOS programs are BIN's, byte for byte, and the
    # native ones print what this tree's print.
    cmake -S "$source" --preset dos -B "$scratch/dos" >"$scratch/dos.log" 2>&1 &&
        cmake --build "$scratch/dos" -j"$jobs" >>"$scratch/dos.log" 2>&1 ||
        { tail -n 30 "$scratch/dos.log" >&2; fail "the source of SOURCES.ZIP does not build the DOS programs"; }
    for member in TRESK.EXE VONDLE.EXE; do
        cmp "$unpacked/BIN/$member" "$scratch/dos/$member" ||
            fail "BIN/$member is not the $member that SOURCES.ZIP builds"
    done
    cmake -S "$source" --preset default -B "$scratch/native" -DDRAVELIN_TESTS=OFF >"$scratch/native.log" 2>&1 &&
        cmake --build "$scratch/native" -j"$jobs" >>"$scratch/native.log" 2>&1 ||
        { tail -n 30 "$scratch/native.log" >&2; fail "the source of SOURCES.ZIP does not build the programs"; }
    runs_on_samples "$programs" >"$scratch/expected.txt"
    runs_on_samples "$scratch/native" >"$scratch/runs.txt"
    if ! cmp -s "$scratch/expected.txt" "$scratch/runs.txt"; then
        diff "$scratch/expected.txt" "$scratch/runs.txt" >&2 || true
        fail "the programs that SOURCES.ZIP builds do not print what this tree's print (above)"
    fi
}
