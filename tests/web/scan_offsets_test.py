#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""tresk's scan of equal bytes in the web build against the native
program, on pairs of files equal but for one byte: one pair for each
place in a few hundred bytes, and pairs of each length around the scan's
steps (its 8-byte words, its 16-byte vectors and 128-byte chunks)
with the difference in their last byte. The web build scans with its own
vector loop where the native one calls memcmp (tresk/compare.cpp); each
pair's report and exit status under node (WEB_BUILD/node/tresk) must be
the native program's, byte for byte.

  scan_offsets_test.py WEB_BUILD NATIVE_TREE
"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile

WEB, NATIVE = (os.path.abspath(a) for a in sys.argv[1:3])
LENGTH = 300  # two chunks, then words and bytes, past tresk's first byte


def equal_bytes(length):
    # Not "MZ", which would make tresk skip a header.
    return bytes((i * 11 + 1) % 251 for i in range(length))


def pairs():
    """(name, first file's bytes, second's)."""
    base = equal_bytes(LENGTH)
    for at in range(LENGTH):
        changed = bytearray(base)
        changed[at] ^= 0x40
        yield 'one difference at %d of %d' % (at, LENGTH), base, bytes(changed)
    lengths = sorted(set(range(1, 19)) | set(range(126, 132)) | set(range(254, 260)))
    for length in lengths:
        same = equal_bytes(length)
        yield 'the last of %d bytes' % length, same, same[:-1] + bytes([same[-1] ^ 1])


def run(folder, program):
    done = subprocess.run(program + ['a.bin', 'b.bin'], cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
    return done.stdout, done.returncode


def compare(work, n, name, first, second):
    """None when both programs agree on the pair, else what differs."""
    folder = os.path.join(work, str(n))
    os.mkdir(folder)
    for file, data in (('a.bin', first), ('b.bin', second)):
        with open(os.path.join(folder, file), 'wb') as out:
            out.write(data)
    web = run(folder, ['node', os.path.join(WEB, 'node', 'tresk')])
    native = run(folder, [os.path.join(NATIVE, 'tresk')])
    if web == native:
        return None
    return '%s: the web build gives status %d and %r, the native one %d and %r' % (
        name, web[1], web[0][-60:], native[1], native[0][-60:])


def main():
    cases = list(pairs())
    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        results = list(pool.map(lambda case: compare(work, *case), ((n,) + c for n, c in enumerate(cases))))
    wrong = [r for r in results if r]
    for what in wrong:
        print('scan offsets: FAILED: ' + what)
    print('scan offsets: %d pairs equal but for one byte, the web build\'s tresk against the native one: %s'
          % (len(cases), 'FAILED %d' % len(wrong) if wrong else 'passed'))
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main())
