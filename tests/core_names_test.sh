#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The libraries that a module linking both programs' cores takes (the
# page's rules module, web/rules/, links tresk_core, vondle_core and what
# they need): no name is defined in two of them. A link does not show such
# a name while nothing pulls in one of the two objects that define it, so
# the libraries are read whole, each name that another object may link to
# (a strong global definition) with the library that defines it.
#
#   sh tests/core_names_test.sh NM LIBRARY...
set -eu
nm=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for library in "$@"; do
    "$nm" -g --defined-only -P "$library" |
        awk -v library="${library##*/}" '$2 ~ /^[TDBRGS]$/ { print $1, library }' | sort -u
done >"$work/defined"
cut -d ' ' -f 1 "$work/defined" | sort | uniq -d >"$work/twice"
if [ -s "$work/twice" ]; then
    echo "core_names: FAILED: names defined in more than one of the libraries:"
    grep -F -w -f "$work/twice" "$work/defined" | sort | c++filt | sed 's/^/  /'
    exit 1
fi
echo "core_names: $(wc -l <"$work/defined") names, each defined in one of $# libraries"
