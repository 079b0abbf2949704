# SPDX-License-Identifier: BSD-2-Clause
# The FreeDOS package, DRAVELIN.ZIP, as cmake/release.sh makes it, and how
# it is checked, for the stages to source. check_dos_zip calls the
# sourcing stage's fail.
#
# dos_zip_members prints its members, one a line, in the archive's order.
dos_zip_members() {
    printf '%s\n' APPINFO/DRAVELIN.LSM BIN/TRESK.EXE BIN/VONDLE.EXE \
        DOC/DRAVELIN/LICENSE.TXT DOC/DRAVELIN/README.TXT DOC/DRAVELIN/TRESK.TXT DOC/DRAVELIN/VONDLE.TXT
}

# lsm_field LSM NAME: the value of the field NAME of the unpacked entry LSM.
lsm_field() {
    tr -d '\r' <"$1" | sed -n "s/^$2: *//p"
}

# check_dos_zip ZIP TREE BUILD SCRATCH: the package ZIP of the source tree
# TREE holds exactly its members, under 8.3 upper-case names, deflated and
# marked as made on MS-DOS; its texts are printable ASCII with CR LF line
# ends; its entry in APPINFO names this version, the changelog's date and
# maintainer and the licence; and its programs are the DOS build BUILD's,
# byte for byte. It is unpacked into SCRATCH, a new folder.
check_dos_zip() {
    local zip=$1 tree=$2 build=$3 unpacked=$4 listed member part text count lsm version
    version=$(sed -n 's/^project(dravelin VERSION \([0-9.]*\).*/\1/p' "$tree/CMakeLists.txt")

    listed=$(unzip -Z1 "$zip")
    [ "$listed" = "$(dos_zip_members)" ] || fail "$zip holds, in this order:
$listed"
    for member in $listed; do
        for part in ${member//\// }; do
            [[ $part =~ ^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$ ]] ||
                fail "$member: '$part' is no upper-case 8.3 name"
        done
    done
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
        "$(date -u -d "$(dpkg-parsechangelog -l "$tree/cmake/debian/changelog" -S Date)" +%Y-%m-%d)" ] ||
        fail "DRAVELIN.LSM: Entered-date is not the changelog's date"
    [ "$(lsm_field "$lsm" Maintained-by)" = \
        "$(dpkg-parsechangelog -l "$tree/cmake/debian/changelog" -S Maintainer)" ] ||
        fail "DRAVELIN.LSM: Maintained-by is not the changelog's maintainer"
    [ -n "$(lsm_field "$lsm" Description)" ] && [ -n "$(lsm_field "$lsm" Keywords)" ] ||
        fail "DRAVELIN.LSM has no Description or no Keywords"
    [ "$(lsm_field "$lsm" Author)" = "The Dravelin authors" ] || fail "DRAVELIN.LSM: Author is not The Dravelin authors"
    [[ $(lsm_field "$lsm" Primary-site) == *"dravelin-$version.tar.gz"* ]] ||
        fail "DRAVELIN.LSM does not name the source, dravelin-$version.tar.gz"
    [ "$(lsm_field "$lsm" Platforms)" = "DOS, FreeDOS" ] || fail "DRAVELIN.LSM: Platforms is not DOS, FreeDOS"
    [ "$(lsm_field "$lsm" Copying-policy)" = BSD-2-Clause ] || fail "DRAVELIN.LSM: Copying-policy is not BSD-2-Clause"

    for member in TRESK.EXE VONDLE.EXE; do
        cmp "$unpacked/BIN/$member" "$build/$member" || fail "BIN/$member is not the DOS build's $member"
    done
}
