# SPDX-License-Identifier: BSD-2-Clause
# The browser page's archive, dravelin-<version>-web.zip, as
# cmake/scripts/release.sh makes it, and how it is checked, for the stages to
# source. check_web_zip calls the sourcing stage's fail.
#
# The disassembler library's licences in the archive, one for each
# library that cmake/texts/disassembler_sources.txt pins: LICENSE-zydis.txt,
# LICENSE-zycore.txt.
web_zip_licences() {
    sed -n 's/^\([a-z][a-z]*\) .*/LICENSE-\1.txt/p' "$1/cmake/texts/disassembler_sources.txt"
}

# web_zip_members TREE prints the members of the archive made from the
# source tree TREE, one a line, in the archive's order: the licences,
# programs.js, and every page file of web/ (the site's copies): those at
# its top and each script in a folder that index.html loads.
web_zip_members() {
    (
        printf '%s\n' LICENSE.txt programs.js
        web_zip_licences "$1"
        cd "$1/web"
        ls -1 -- *.html *.css *.js 2>/dev/null
        sed -n 's|^<script src="\([a-z]*/[^"]*\)"></script>$|\1|p' index.html
    ) | LC_ALL=C sort
}

# check_web_zip ZIP TREE SCRATCH: the archive ZIP of the source tree TREE
# holds exactly its members, stamped with one time;
# the page files are web/'s to the byte, the licence is LICENSE, each
# library's is the MIT licence of Zydis's authors, and programs.js brings
# the worker and both programs with their WebAssembly, and the rules
# module's and the disassembler's.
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
        LICENSE.txt | programs.js | LICENSE-*.txt) ;;
        *) cmp -s "$unpacked/$member" "$tree/web/$member" || fail "$member of $zip is not web/$member" ;;
        esac
    done
    for member in $(web_zip_licences "$tree"); do
        head -n 1 "$unpacked/$member" | grep -qx 'The MIT License (MIT)' &&
            grep -q '^Copyright (c) [0-9-]* Florian Bernd$' "$unpacked/$member" ||
            fail "$member of $zip is not the MIT licence of the disassembler library"
    done
    for part in 'const DravelinPrograms = {' '  worker: "' '  tresk: {' '  vondle: {' '    wasm: "AGFzbQ' \
        'const DravelinRules = { wasm: "AGFzbQ' 'const DravelinDisassembler = { wasm: "AGFzbQ'; do
        grep -qF -- "$part" "$unpacked/programs.js" || fail "programs.js of $zip lacks '$part'"
    done
}
