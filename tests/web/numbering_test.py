# SPDX-License-Identifier: BSD-2-Clause
"""One numbering for every address of the Compare tool, and decoding
begun per file, read as a person sees them (tests/web/probes/kinds-state.js,
byte-view-state.js), for tests/web/page_test.py, on code assembled here
by nasm:

  - a program against its memory image (File2 not MZ, so the report's
    addresses are the load image's offsets + 100h): the note under the
    bytes saying so once; each jump's and call's target as ndisasm -b16
    -o 100h writes it for the image, with the load-image offset beside
    it; Go to that address landing on the target's byte, the status
    giving both numberings; the inspector after an arrow key telling of
    the byte the cursor went to; after each Next, the instructions of the
    block gone to; one line where the other header would be, and the
    relocation entries (each in a segment of its own) at the place of
    the word they name;
  - two unrelated .COM programs: at each block, each side's first line
    where the rule's line says its decoding starts, and every line an
    instruction of the program as assembled (none decoded from inside
    one).
"""
import os
import re
import subprocess

import fixtures
import page_driver as page
from fixtures import Pair

ORIGIN = 0x100         # the report's origin where File2 is not MZ
LOAD_SEGMENT = 0x1234
UNRELATED_BLOCKS = 12  # the blocks of the unrelated pair walked

# The program: segment words loaded and far calls, whose words its
# relocation table names, between jumps and calls over runs of NOPs, so
# that each word's block shows a branch whose target is far from it.
PROGRAM = '''bits 16
org 0
%macro block 0
        mov ax, 0           ; a segment word
        mov ds, ax
        jmp near %%over
        times 60h nop
%%over: call 0:there        ; its segment word
        call there
        jz %%over
%endmacro
        block
        block
        block
there:  ret
'''


def assemble(name, source):
    """The flat binary nasm makes of source."""
    asm = fixtures.write('numbering/' + name + '.asm', source.encode())
    out = os.path.join(os.path.dirname(asm), name + '.bin')
    subprocess.run(['nasm', '-f', 'bin', '-o', out, asm], check=True)
    return open(out, 'rb').read()


def segment_words(code):
    """The load-image offsets of the program's segment words: each mov ax's
    immediate and each far call's segment."""
    words = [m.start() + 1 for m in re.finditer(b'\xB8\x00\x00\x8E\xD8', code)]
    return sorted(words + [m.start() + 3 for m in re.finditer(b'\x9A..\x00\x00', code, re.S)])


def ndisasm(path, origin):
    """ndisasm -b16 -o origin's lines of a whole file: {address: (hex bytes,
    text)}."""
    output = subprocess.run(['ndisasm', '-b16', '-o', str(origin), path], stdout=subprocess.PIPE, check=True).stdout
    lines = {}
    for line in output.decode().split('\n'):
        match = re.match(r'^([0-9A-F]{8}) {2}([0-9A-F]+) +(.*)$', line)
        if match:
            lines[int(match.group(1), 16)] = (match.group(2), match.group(3))
    return lines


def state(driver):
    return page.call(driver, 'kinds-state')


def expect_state(driver, condition, message, timeout=10):
    return page.expect(lambda: state(driver), condition, message, timeout)


def lines_shown(seen, n):
    """Side n's instruction lines: (address, byte count, text, note)."""
    return [(int(row['cells'][0][:-1], 16), len(row['cells'][1].split()), row['cells'][2], row['cells'][3])
            for row in seen['instructions'][n] or [] if row['cells'][0]]


def holds(lines, address):
    return any(at <= address < at + length for at, length, _, _ in lines)


def next_block(driver, pair, n, where):
    """Next difference to block n: the state once the status tells of it
    and both sides show the block's instructions (a line holding its first
    byte), or None and a failure."""
    page.control(driver, 'Next difference').click()
    start = pair.blocks[n][0]
    return expect_state(driver, lambda s: s['status'] == pair.status(start) and all(
        holds(lines_shown(s, side), pair.origin + start) for side in range(2)),
        lambda s: where + ': at block %d the status says %r and the instructions show %s, not the block at %s'
        % (n + 1, s['status'], [[hex(at) for at, _, _, _ in lines_shown(s, side)] for side in range(2)],
           pair.address(start)))


def check_branches(driver, pair, seen, where):
    """Each jump's and call's target shown in File2's lines, against
    ndisasm's for the image at the report's origin, the load-image offset
    beside it; Go to each lands on the target's first byte."""
    theirs = ndisasm(pair.paths[1], ORIGIN)
    branches = [line for line in lines_shown(seen, 1) if re.match(r'^(j|call [0-9])', line[2])]
    page.check(branches, where + ': no jump or call shown in %s' % lines_shown(seen, 1))
    for at, _, text, note in branches:
        target = int(re.search(r'([0-9A-F]+)h$', text).group(1), 16)
        want = int(re.search(r'0x([0-9a-f]+)$', theirs[at][1]).group(1), 16)
        beside = 'its target is at load-image offset %08Xh' % (target - ORIGIN)
        if not page.check(target == want and beside in note, where + ': "%s" at %Xh goes to %Xh, ndisasm -o %Xh says '
                          '%Xh; its note says %r' % (text, at, target, ORIGIN, want, note)):
            continue
        page.go_to(driver, '%X' % target)
        offset = target - ORIGIN
        status = '%08Xh (load-image offset %08Xh): File1 %02Xh, File2 %s' % (
            target, offset, pair.byte(0, offset), theirs[target][0][:2] + 'h')
        expect_state(driver, lambda s: s['status'].startswith(status),
                     lambda s: where + ': Go to %Xh, the target of "%s", says %r, not %r...'
                     % (target, text, s['status'], status))


def check_inspector_follows(driver, pair, where):
    """An arrow key moves the cursor a byte on: the inspector tells of the
    byte it went to."""
    before = re.match('[0-9A-F]{8}', page.call(driver, 'byte-view-state')['status'])
    if not page.check(before, where + ': the status names no address before ArrowRight'):
        return
    offset = int(before.group(0), 16) - pair.origin + 1
    driver.script('arguments[0].focus()', page.call(driver, 'region-grid', 'File1 bytes'))
    driver.press('ArrowRight')
    byte = lambda n: '%02Xh, %d, %d' % (pair.byte(n, offset), pair.byte(n, offset),
                                        pair.byte(n, offset) - (256 if pair.byte(n, offset) > 127 else 0))
    want = {'cells': ['The byte', byte(0), byte(1)], 'marked': False}
    expect_state(driver, lambda s: s['status'].startswith(pair.place(offset)) and s['inspector'] and
                 s['inspector'][0] == want and s['inspectorCaption'].startswith('At ' + pair.address(offset)),
                 lambda s: where + ': after ArrowRight to %s the inspector says %r of %s, not %s'
                 % (pair.address(offset), s['inspectorCaption'], s['inspector'] and s['inspector'][0], want))


def check_entries(driver, pair, entries, where):
    """One line where File2's header would be; File1's entries alone, each
    at the place of the word it names, none said to be File1's only."""
    note = 'File2 is not an MZ program: only File1\'s header and relocation entries are shown'
    summary = 'Relocation entries of File1: %d' % len(entries)
    seen = expect_state(driver, lambda s: s['headerNote'] == note and s['entries'] == summary,
                        lambda s: where + ': the headers say %r and %r, not %r and %r'
                        % (s['headerNote'], s['entries'], note, summary))
    if not seen:
        return
    driver.script("document.querySelector('#panel-compare .header-entries summary').click()")
    place = lambda segment, offset: pair.place(16 * segment + offset)
    want = [{'cells': ['Entry %d' % (k + 1), '%04X:%04X at %s' % (segment, offset, place(segment, offset))],
             'marked': False} for k, (offset, segment) in enumerate(entries)]
    expect_state(driver, lambda s: s['entryRows'] == want,
                 lambda s: where + ': the entries show %s, not %s' % (page.shortened(s['entryRows']),
                                                                    page.shortened(want)))
    driver.script("document.querySelector('#panel-compare .header-entries summary').click()")


def check_image(driver, where):
    code = assemble('prog', PROGRAM)
    words = segment_words(code)
    # Each entry in the segment of the word's paragraph: its offset alone
    # is not the word's place.
    entries = [(word % 16, word // 16) for word in words]
    files = [fixtures.write('numbering/PROG.EXE', fixtures.program(code, entries)),
             fixtures.write('numbering/PROG.DMP', fixtures.loaded(code, words, LOAD_SEGMENT))]
    pair = Pair(files, '', ORIGIN)
    if page.run_pair(driver, pair, where) is None:
        return
    note = ('The compared bytes, as the report compares them: File1\'s from file offset %Xh, after its header; '
            'File2\'s from its first byte; addresses as the report gives them: load-image offset + 100h, '
            'since File2 is not MZ.' % pair.starts[0])
    seen = state(driver)['note']
    page.check(seen == note, where + ': the note under the bytes says %r, not %r' % (seen, note))
    check_entries(driver, pair, entries, where)
    walked = [next_block(driver, pair, n, where) for n in range(len(pair.blocks))]
    if all(walked):
        check_branches(driver, pair, walked[0], where)
        check_inspector_follows(driver, pair, where)


# Two .COM programs of unrelated code: instructions of one to three bytes
# picked from a seed for each, their numbers from 0 to 3, so that now and
# then a byte is the same in both and the differing bytes fall into many
# blocks, each with other instructions before it in each file. (A run of
# one instruction whose bytes decode as others from inside it, such as
# mov word [bx+d8], 7 over and over, would mislead the vote of any start.)
FORMS = ['mov ax, %d', 'add bx, %d', 'mov cl, %d', 'push dx', 'xor ax, bx', 'cmp al, %d', 'lea di, [bp+si+%d]',
         'inc si']


def unrelated(seed, count=200):
    lines, value = ['bits 16', 'org 100h'], seed
    for _ in range(count):
        value = (value * 1103515245 + 12345) % (1 << 31)
        form = FORMS[value % len(FORMS)]
        lines.append(form.replace('%d', str(value >> 8 & 3)))
    return '\n'.join(lines) + '\n'


def check_unrelated(driver, where):
    files = [fixtures.write('numbering/%s.COM' % name, assemble(name, unrelated(seed)))
             for name, seed in (('ONE', 13), ('OTHER', 14))]
    pair = Pair(files, '', ORIGIN)
    if page.run_pair(driver, pair, where) is None:
        return
    assembled = [ndisasm(path, ORIGIN) for path in files]
    for n in range(min(UNRELATED_BLOCKS, sum(not tail for _, _, tail in pair.blocks))):
        seen = next_block(driver, pair, n, where)
        if not seen:
            return
        match = re.match(r'Decoding starts at ([0-9A-F]{8})h(?: in File1, ([0-9A-F]{8})h in File2)?\.', seen['rule'])
        starts = [int(match.group(1 + side) or match.group(1), 16) for side in range(2)] if match else [None, None]
        for side in range(2):
            lines = lines_shown(seen, side) or [(None, 0, '', '')]
            inside = [hex(at) for at, _, _, _ in lines if at not in assembled[side]]
            page.check(match and lines[0][0] == starts[side] and not inside,
                       where + ': at block %d File%d\'s rule says %r, its first line is at %s, and %s are no '
                       'instruction of it as assembled' % (n + 1, side + 1, seen['rule'], lines[0][0] and hex(lines[0][0]), inside))


def check_numbering(driver, url):
    e = driver.engine + ': one numbering'
    page.open_page(driver, url)
    check_image(driver, e + ', a program against its memory image')
    check_unrelated(driver, e + ', two unrelated programs')
