# SPDX-License-Identifier: BSD-2-Clause
# What every Dravelin .deb holds and how it is checked, for the package
# stages to source:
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
