#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Writes the two sample executables that README's first command shows.
# PROG.EXE: 4660 bytes, a 0x20-paragraph header, two relocation entries at
# 0x1E, entry point 0012:0034 and stack 0100:0800. PROG2.EXE: the same
# program rebuilt with a few bytes of its load image changed.
set -eu
cd "$(dirname "$0")"

word() { printf "\\$(printf %03o $(($1 & 0xFF)))\\$(printf %03o $(($1 >> 8)))"; }

image() {  # the load image: 4660 - 512 bytes of a repeating pattern
    i=0
    while [ $i -lt 4148 ]; do printf "\\$(printf %03o $((i % 251)))"; i=$((i + 1)); done
}

{
    word 0x5A4D; word 0x0034; word 0x000A; word 2; word 0x20; word 0; word 0xFFFF
    word 0x0100; word 0x0800; word 0; word 0x0034; word 0x0012; word 0x001E; word 0
    word 0x0000  # pad to 0x1E
    word 0x0010; word 0x0000; word 0x0005; word 0x1234
    head -c $((512 - 38)) /dev/zero
    image
} > PROG.EXE

# The rebuild: bytes 0x10..0x12 of the image patched, one byte at 0x800.
cp PROG.EXE PROG2.EXE
printf '\220\220\220' | dd of=PROG2.EXE bs=1 seek=$((512 + 0x10)) conv=notrunc 2>/dev/null
printf '\314' | dd of=PROG2.EXE bs=1 seek=$((512 + 0x800)) conv=notrunc 2>/dev/null
