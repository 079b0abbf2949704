#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Writes the files that the cases of cases.txt read into FOLDER, one
# subfolder per working folder of the table. The host's run and the test
# machine's run read the same copy, so their outputs can be compared by
# checksum alone.
#
#     make_fixtures.sh FOLDER
set -eu
here=$(cd "$(dirname "$0")" && pwd)
samples="$here/../../samples"
out=$1
rm -rf "$out"
mkdir -p "$out/samples" "$out/plain" "$out/headers" "$out/mixed" "$out/many" "$out/probe"

word() { printf "\\$(printf %03o $(($1 & 0xFF)))\\$(printf %03o $(($1 >> 8)))"; }

# The header's 14 words: signature, last page bytes, pages, relocations,
# header paragraphs, min and max allocation, SS, SP, checksum, IP, CS,
# table offset, overlay.
header() { for w in "$@"; do word "$w"; done; }

cp "$samples/PROG.EXE" "$samples/PROG2.EXE" "$out/samples/"

# Plain files: the .COM origin, one byte changed and one more byte.
printf 'HELLO, WORLD\r\n' > "$out/plain/old.com"
printf 'HELLO, WORLE\r\n!' > "$out/plain/new.com"
cp "$out/plain/old.com" "$out/plain/same.com"

# No relocation entries but a code segment: the packed warning.
{ header 0x5A4D 0x0010 1 0 2 0 0xFFFF 0 0x0100 0 0 0x0012 0x001C 0; head -c 20 /dev/zero; } \
    > "$out/headers/PACKED.EXE"
# A header that ends after its signature: every missing byte reads FFh.
printf 'MZ' > "$out/headers/SHORT.EXE"
# A folder with an executable's name is not a file to read.
mkdir "$out/headers/FOLDER.EXE"

# Found only by a lookup that ignores case.
cp "$samples/PROG.EXE" "$out/mixed/Mixed.Exe"

# Reports far larger than a pipe holds, so that a program writing one is
# still there, blocked in a write, when its status is read: 20000
# relocation entries, and two files that differ at every byte by a
# difference that changes at every byte.
{
    header 0x5A4D 0x0010 1 20000 0x1000 0 0xFFFF 0 0 0 0 0x0012 0x001C 0
    printf '\005\000\064\022%.0s' $(seq 20000)
} > "$out/many/MANY.EXE"
head -c 20000 /dev/zero > "$out/many/ZEROS"
printf '\001\002%.0s' $(seq 10000) > "$out/many/STEPS"

# The probe's input: more than its output buffer, so it writes before its end.
for _ in $(seq 22); do cat "$samples/PROG.EXE"; done > "$out/probe/INPUT.BIN"
