# SPDX-License-Identifier: BSD-2-Clause
# The browser page's archive, dravelin-<version>-web.zip, as
# cmake/release.sh makes it, and how it is checked, for the stages to
# source. check_web_zip calls the sourcing stage's fail.
#
# web_zip_members TREE prints the members of the archive made from the
# source tree TREE, one a line, in the archive's order: the licence,
# programs.js, and every page file of web/ (the site's copies).
web_zip_members() {
    (
        cd "$1/web"
        printf '%s\n' LICENSE.txt programs.js
        ls -1 -- *.html *.css *.js 2>/dev/null
    ) | LC_ALL=C sort
}

# check_web_zip ZIP TREE SCRATCH: the archive ZIP of the source tree TREE
# holds exactly its members, all of them at the top, stamped with one time;
# the page files are web/'s to the byte, the licence is LICENSE, and
# programs.js brings the worker and both programs with their WebAssembly,
# and the rules module's.
# It is unpacked into SCRATCH, a new folder.
check_web_zip() {
    local zip=$1 tree=$2 unpacked=$3 listed expected member times
    listed=$(unzip -Z1 "$zip")
    expected=$(web_zip_members "$tree")
    [ "$listed" = "$expected" ] || fail "$zip holds, in this order:
$listed
and not:
$expected"
    times=$(unzip -Zl "$zip" | awk 'NF >= 9 && $1 ~ /^-/ {print $(NF-2), $(NF-1)}' | sort -u | wc -l)
    [ "$times" = 1 ] || fail "$zip has members of different times"
    mkdir -p "$unpacked"
    unzip -q "$zip" -d "$unpacked"
    cmp -s "$unpacked/LICENSE.txt" "$tree/LICENSE" || fail "LICENSE.txt of $zip is not LICENSE"
    for member in $listed; do
        case $member in
        LICENSE.txt | programs.js) ;;
        *) cmp -s "$unpacked/$member" "$tree/web/$member" || fail "$member of $zip is not web/$member" ;;
        esac
    done
    for part in 'const DravelinPrograms = {' '  worker: "' '  tresk: {' '  vondle: {' '    wasm: "AGFzbQ' \
        'const DravelinRules = { wasm: "AGFzbQ'; do
        grep -qF -- "$part" "$unpacked/programs.js" || fail "programs.js of $zip lacks '$part'"
    done
}
