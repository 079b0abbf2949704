#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# Writes the seed corpora in corpus/<target>/: small hand-made inputs that
# start each fuzz target at the cases worth reaching. Run it again after a
# change here; its output is kept with the sources.
set -euo pipefail
cd "$(dirname "$0")"
rm -rf corpus
mkdir -p corpus/vondle_report corpus/tresk_compare corpus/origin_value

# seed DIR NAME PRINTF-TEXT...: one file, from printf escapes.
seed() {
    local dir=$1 name=$2
    shift 2
    printf -- "$@" >"corpus/$dir/$name"
}

# Little-endian words as printf escapes: words 0x5A4D 0x0012 -> \x4D\x5A\x12\x00
words() {
    local word out=
    for word in "$@"; do
        out+=$(printf '\\x%02X\\x%02X' $((word & 0xFF)) $((word >> 8)))
    done
    printf '%s' "$out"
}

# A 28-byte header: the fourteen words from the signature to the overlay
# number, those not given 0.
header() {
    local fields=("$@")
    while [ ${#fields[@]} -lt 14 ]; do fields+=(0); done
    words "${fields[@]}"
}

# N zero bytes as printf escapes.
zeros() { printf '\\x00%.0s' $(seq "$1"); }

# --- vondle_report: the file's bytes.
v=vondle_report
# Two relocation entries at 1Eh, as a small linked program has them.
seed $v two_entries "$(header 0x5A4D 0x40 1 2 2 0 0xFFFF 0x0100 0x0800 0 0x0034 0x0012 0x1E 0)$(words 0 0x0010 0x0000 0x0005 0x1234)"
seed $v mz_only 'MZ'
seed $v nine_bytes 'MZ\x01\x02\x03\x04\x05\x06\x07'
seed $v packed "$(header 0x5A4D 0 1 0 2 0 0 0 0 0 0 0x0012 0x1C 0)"
seed $v table_at_zero "$(header 0x5A4D 0x1234 1 3 2 0 0 0 0 0 0 0 0 0)"
seed $v table_past_end "$(header 0x5A4D 0 1 2 2 0 0 0 0 0 0 0 0x100 0)"
seed $v table_cut_short "$(header 0x5A4D 0 1 2 2 0 0 0 0 0 0 0 0x1C 0)$(words 0x0001 0x0002 0x0003)"
seed $v negative_count "$(header 0x5A4D 0 1 0x8000 2 0 0 0 0 0 0 0 0x1C 0xFFFF)"
seed $v top_addresses "$(header 0x5A4D 0 1 1 0xFFFF 0 0 0xFFFF 0xFFFF 0xFFFF 0xFFFF 0xFFFF 0x1C 0x8000)$(words 0xFFFF 0xFFFF)"
seed $v not_mz 'ZM\x00\x00'

# --- tresk_compare: origin (FFFFFFFF: none given), first file's length,
# then both files.
t=tresk_compare
none='\xFF\xFF\xFF\xFF'
seed $t equal "$none\x03\x00ABCABC"
seed $t delta_changes "$none\x03\x00AAABCB"
seed $t delta_repeats "$none\x03\x00A\x00AB\x00B"
seed $t delta_wraps "$none\x02\x00\x00\xFF\x01\x00"
seed $t first_shorter "$none\x02\x00ABABC"
seed $t second_shorter "$none\x03\x00ABC@B"
seed $t origin_zero '\x00\x00\x00\x00\x01\x00AB'
seed $t origin_wraps '\xFE\xFF\xFF\xFF\x03\x00AABAAC'
# Both executables, 20h-byte headers that differ, load images that differ.
mz32="$(header 0x5A4D 0 1 0 2)$(zeros 4)"
other_mz32="$(header 0x5A4D 0 1 0 2 0 0 0 0 0x1234)$(zeros 4)"
seed $t both_mz "$none\x24\x00${mz32}ABCD${other_mz32}ABDD"
# Only the second is an executable: origin 0 all the same.
seed $t second_mz "$none\x04\x00ABCD${mz32}ABDD"
# Headers that claim more than the files hold.
seed $t mz_too_short "${none}\x09\x00MZ\x01\x02\x03\x04\x05\x06\x07MZ"
seed $t header_equals_length "$none\x20\x00${mz32}${mz32}x"
# Differences on both sides of the first refill, 16383 bytes in.
{
    printf -- "$none"'\x02\x40'
    head -c 16382 /dev/zero | tr '\0' x
    printf 'ABCD'
    head -c 16382 /dev/zero | tr '\0' x
    printf 'BCD'
} >corpus/$t/across_refill
# Long equal runs, differences inside them, lengths that are no multiple
# of a word: the scan's words and runs of words, and its rest.
{
    printf -- "$none"'\x2B\x02'
    head -c 555 /dev/zero | tr '\0' y
    head -c 130 /dev/zero | tr '\0' y
    printf 'Z'
    head -c 126 /dev/zero | tr '\0' y
    printf 'Z'
    head -c 300 /dev/zero | tr '\0' y
} >corpus/$t/long_equal_runs

# --- origin_value: the text after -H.
o=origin_value
n=0
for text in 100 ff 123456 000100 +1234 +12345 -100 -0 -1 -0001 0x200 1FFzz '' zz - \
    ' \t\v 7' '+FFFFF' '-FFFF'; do
    seed $o "example_$n" "$text"
    n=$((n + 1))
done
