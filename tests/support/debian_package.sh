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

# lintian as the package stages run it on the .debs named: every tag
# shown, the pedantic and informational ones too, for whoever packages
# next; it fails on an error or a warning.
lintian_clean() {
    lintian --pedantic -I --tag-display-limit 0 --fail-on error,warning "$@"
}
