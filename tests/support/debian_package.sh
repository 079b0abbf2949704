# SPDX-License-Identifier: BSD-2-Clause
# shellcheck shell=bash disable=SC2154 # the stage sets $deb, $work
# What every Dravelin .deb holds and how it is checked, for the package
# stages to source after tests/support/stage.sh. The checks read the
# package in $deb; PREFIX, where a check takes one, begins its failures
# ("i386: " where a stage checks several packages).
#
# expected_deb_members prints its members as `dpkg-deb -c` shows them
# (mode, owner, path), one a line, unsorted: what `cmake --install` puts
# in place (the manual pages and the changelog carry $man_suffix, .gz
# where gzip compressed them), and debhelper's own: the Debian changelog
# (dh_installchangelogs; dh_compress compresses it whatever gzip the
# build found) and lintian's overrides for the package.
expected_deb_members() {
    local program page document folder
    for program in tresk vondle; do echo "-rwxr-xr-x root/root ./usr/bin/$program"; done
    for page in tresk vondle; do echo "-rw-r--r-- root/root ./usr/share/man/man1/$page.1$man_suffix"; done
    for document in copyright "changelog$man_suffix" changelog.Debian.gz; do
        echo "-rw-r--r-- root/root ./usr/share/doc/dravelin/$document"
    done
    echo "-rw-r--r-- root/root ./usr/share/lintian/overrides/dravelin"
    echo "drwxr-xr-x root/root ./"
    for folder in usr usr/bin usr/share usr/share/doc usr/share/doc/dravelin usr/share/man usr/share/man/man1 \
        usr/share/lintian usr/share/lintian/overrides; do
        echo "drwxr-xr-x root/root ./$folder/"
    done
}

# The libraries the programs of a package unpacked under $1 load, by the
# package that holds them, one a line in the order of a Depends line.
packages_needed() {
    local soname
    readelf -dW "$1/usr/bin/tresk" "$1/usr/bin/vondle" |
        sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | sort -u | while read -r soname; do
        case $soname in
        libc.so.6 | libm.so.6 | ld-linux*.so.*) echo libc6 ;;
        libgcc_s.so.1) echo libgcc-s1 ;;
        libstdc++.so.6) echo libstdc++6 ;;
        libseccomp.so.2) echo libseccomp2 ;;
        *) echo "unknown:$soname" ;;
        esac
    done | sort -u
}

# The packages a Depends line $1 names, without their versions, one a
# line in the same order.
packages_named() {
    [ -z "$1" ] || sed 's/ (.*//' <<<"${1//, /$'\n'}" | sort
}

# lintian as the package stages run it on the .debs named: every tag
# shown, the pedantic and informational ones too, for whoever packages
# next; it fails on an error or a warning.
lintian_clean() {
    lintian --pedantic -I --tag-display-limit 0 --fail-on error,warning "$@"
}

# The suffix of what the install compressed: .gz where gzip was found.
if command -v gzip >/dev/null; then man_suffix=.gz; else man_suffix=; fi

field() { dpkg-deb -f "$deb" "$1"; }  # $1, a control field of $deb

# check_deb_fields ARCH VERSION [PREFIX]: the Dravelin package of version
# VERSION for ARCH, in section utils, with a maintainer and a description.
check_deb_fields() {
    local arch=$1 version=$2 prefix=${3:-}
    [ "$(field Package)" = dravelin ] || fail "${prefix}package name is '$(field Package)'"
    [ "$(field Version)" = "$version" ] || fail "${prefix}package version is '$(field Version)'"
    [ "$(field Architecture)" = "$arch" ] ||
        fail "${prefix}the package's architecture is '$(field Architecture)'"
    [ "$(field Section)" = utils ] || fail "${prefix}package section is '$(field Section)'"
    [ -n "$(field Maintainer)" ] || fail "${prefix}the package has no maintainer"
    [ -n "$(field Description)" ] || fail "${prefix}the package has no description"
}

# check_deb_members [PREFIX]: $deb holds expected_deb_members, each with
# its mode and owner, and nothing else.
check_deb_members() {
    dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort >"$work/deb-list.txt"
    expected_deb_members | sort >"$work/deb-expected.txt"
    same_text "$work/deb-expected.txt" "$work/deb-list.txt" \
        "${1:-}the .deb holds other files than expected (above: < expected, > found)"
}

# written_depends ARCH: the Depends line cmake/texts/debian/depends writes
# out for ARCH, or nothing.
written_depends() {
    sed -n "s/^$1 //p" cmake/texts/debian/depends
}

# check_written_depends ARCH [PREFIX]: $deb's Depends is ARCH's written
# line, so that the written lines keep up with what dpkg-shlibdeps reads.
check_written_depends() {
    local depends written
    depends=$(field Depends)
    written=$(written_depends "$1")
    [ "$depends" = "$written" ] ||
        fail "${2:-}Depends '$depends' is not cmake/texts/debian/depends' '$written'"
}

# Debian's own checkers, lintian and hardening-check, where this machine
# has them: checker TOOL PACKAGE is true where TOOL is here; else it skips
# what TOOL checks, naming PACKAGE, and $checked says "no TOOL".
checked="lintian, hardening-check"
checker() {
    command -v "$1" >/dev/null && return
    checked=${checked/$1/no $1}
    skip "$1" "$1 is missing (Debian: $2)"
    return 1
}

# hardening_clean FOLDER PREFIX [OPTION...]: hardening-check, with its
# OPTIONs, finds both programs in FOLDER hardened.
hardening_clean() {
    local folder=$1 prefix=$2
    shift 2
    hardening-check "$@" "$folder/tresk" "$folder/vondle" >"$work/hardening.txt" 2>&1 || {
        cat "$work/hardening.txt" >&2
        fail "${prefix}hardening-check${*:+ $*} finds an unhardened program (above)"
    }
}
