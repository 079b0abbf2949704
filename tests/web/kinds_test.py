# SPDX-License-Identifier: BSD-2-Clause
"""What each difference is, in the Compare tool, driven as a user drives it
and read as a person sees it (tests/web/probes/kinds-state.js), for
tests/web/page_test.py, on programs made here:

  - a program with its relocation table against a memory image of it
    loaded at segment 1234h (every relocated word plus 1234h): every block
    a relocated segment word in the status, the report's marks and the
    map, the summary saying 1234h once, and Hide relocated words leaving
    nothing to step to;
  - the same program with a segment moved by three paragraphs and one
    instruction changed: the summary's constant 3, and with the relocated
    words hidden exactly one block, code, its instructions shown on both
    sides and marked, a line chosen selecting its bytes, the start moved
    by a byte; the data inspector at the cursor against the bytes;
  - a word relocated in one file only; a pair with no header;
  - a program assembled here whose segment words lie across a row of the
    byte view, one of its reads and an interval of the table of blocks,
    with a word relocated in one file only between them and a byte of
    code changed, its tables listing the entries in two other orders:
    every row of the report marked as what its byte is; with relocated
    words hidden the count, Next's stops and the map's marks those of the
    rest, the relocated rows dimmed; the status at every differing byte;
    the entries matched by number, as each table lists them;
  - the two headers against vondle's own reports of the two files, the
    entries matched by number;
  - the instructions shown at every block of these programs and of the
    samples against ndisasm -b16 on the same bytes from the same start
    (tests/web/shown_instructions_test.js).
"""
import json
import os
import re
import struct
import subprocess

import fixtures
import page_driver as page
from fixtures import Pair

LOAD_SEGMENT = 0x1234
MOVED_PARAGRAPHS = 3
CHANGED_AT = 100      # the load image's byte that an instruction change makes another
CALLS = 40

# The assembled program's places: its segment words across a row of the
# byte view (16 bytes), one of its reads (512) and an interval of the
# table of blocks (4096), a byte of code, a word relocated in File1 only;
# far enough apart for a mark each on the map.
ACROSS_SOURCE = '''bits 16
        times 0Eh-($-$$) nop
        mov ax, SEGMENT         ; its word at 0Fh-10h
        times 100h-($-$$) nop
        db CODE
        times 1FEh-($-$$) nop
        mov ax, SEGMENT         ; 1FFh-200h
        times 500h-($-$$) nop
        mov bx, ONLY            ; 501h-502h
        times 0FFEh-($-$$) nop
        mov ax, SEGMENT         ; 0FFFh-1000h
        times 1010h-($-$$) nop
'''
ACROSS_PLACES = (0x0F, 0x100, 0x1FF, 0x501, 0xFFF)
# Each file's entries (offset, segment) in the order its table lists them:
# File2 names the last word by another segment, and not the word at 501h.
ACROSS_ENTRIES = ([(0x0FFF, 0), (0x000F, 0), (0x0501, 0), (0x01FF, 0)],
                  [(0x01FF, 0), (0x000F, 0), (0x000F, 0x00FF)])


def program(moved=0, changed=False, dropped=0):
    """A made-up program and its load image: CALLS times a segment loaded
    (mov ax, SEG), put in DS, a far call to SEG:OFF and a near call, the
    segments 0, 3 and 6 in turn, each segment word named by a relocation
    entry; moved: paragraphs added to segment 3's words; changed: one
    instruction's byte made another; dropped: entries left out of the
    table's end. (the .EXE's bytes, the load image's, the words' offsets)."""
    code = bytearray()
    words = []
    for n in range(CALLS):
        segment = 3 * (n % 3) + (moved if n % 3 == 1 else 0)
        code += b'\xB8' + struct.pack('<H', segment)
        words.append(len(code) - 2)
        code += b'\x8E\xD8' + b'\x9A' + struct.pack('<HH', 0x10 * n, segment)
        words.append(len(code) - 2)
        code += b'\xE8' + struct.pack('<h', 0x20) + b'\x90' * 3
    if changed:
        code[CHANGED_AT] = 0x40
    exe = fixtures.program(bytes(code), [(word, 0) for word in words[:len(words) - dropped]])
    return exe, bytes(code), words


def state(driver, with_map=False):
    """What the Compare tool says of its differences; with_map, the map's
    marks too."""
    return page.call(driver, 'kinds-state', with_map)


def expect_state(driver, condition, message, timeout=10, with_map=False):
    """The state once condition holds of it; else None, and a failure that
    says message (or message of the state seen last)."""
    return page.expect(lambda: state(driver, with_map), condition, message, timeout)


def one_colour(marks):
    """Whether the map's marks are drawn in one colour: their colours read
    back from the canvas's pixels, which an edge's alpha rounds apart."""
    colours = [[int(c) for c in colour[4:-1].split(',')] for _, _, colour in marks]
    return all(max(abs(a - b) for a, b in zip(colour, colours[0])) <= 8 for colour in colours)


def vondle_lines(path):
    """vondle's report of a file, the listing left out: [label, value] for
    each line of its body, as the page's two headers show them."""
    output = subprocess.run([os.path.join(page.NATIVE, 'vondle'), os.path.basename(path), '-X'],
                            cwd=os.path.dirname(path), stdout=subprocess.PIPE).stdout
    lines = []
    for line in output.decode('latin-1').split('\n'):
        match = re.match(r'^(\S.*?) *= (.*)$', line)
        if match:
            lines.append([match.group(1), match.group(2)])
        elif line.startswith('WARNING:'):
            lines.append(['Warning', re.sub(r'^WARNING: *', '', line)])
    return lines


def check_headers(pair, seen, where):
    """Each line of both files' reports, by its label, both values, marked
    where they differ; where one file is not MZ, one line saying so and
    the other's lines alone."""
    reports = [vondle_lines(path) if data[:2] == b'MZ' else None for path, data in zip(pair.paths, pair.data)]
    if reports == [None, None]:
        return page.check(seen['headers'] is None, where + ': the two headers are shown for files with none')
    if None in reports:
        n = 0 if reports[0] else 1
        note = 'File%d is not an MZ program: only File%d\'s header and relocation entries are shown' % (2 - n, n + 1)
        wanted = [{'cells': line, 'marked': False} for line in reports[n]]
        return page.check(seen['headerNote'] == note and seen['headers'] == wanted,
                          where + ': the headers say %r and show %s, not %r and File%d\'s lines %s'
                          % (seen['headerNote'], page.shortened(seen['headers']), note, n + 1, page.shortened(wanted)))
    labels = []
    for label, _ in reports[0] + reports[1]:
        if label not in labels:
            labels.append(label)
    value = lambda n, label: next((v for name, v in reports[n] if name == label), 'none')
    wanted = [{'cells': [label, value(0, label), value(1, label)], 'marked': value(0, label) != value(1, label)}
              for label in labels]
    got = seen['headers'] or []
    apart = next((n for n, (a, b) in enumerate(zip(got, wanted)) if a != b), min(len(got), len(wanted)))
    return page.check(got == wanted, where + ': the two headers\' row %d shows %s, vondle\'s reports %s (%d rows, '
                      'not %d)' % (apart, got[apart:apart + 1], wanted[apart:apart + 1], len(got), len(wanted)))


def walk_blocks(driver, pair, where, shown, limit=None):
    """Next difference through the blocks, each status telling what its
    first byte is; the instructions shown at each kept for ndisasm."""
    for n, (start, _, _) in enumerate(pair.blocks[:limit]):
        page.control(driver, 'Next difference').click()
        want = pair.status(start)
        if not expect_state(driver, lambda s: s['status'] == want,
                            lambda s: where + ': at block %d the status says %r, not %r' % (n + 1, s['status'], want)):
            return
        keep_instructions(driver, pair, where + ', block %d' % (n + 1), shown)


def rule_starts(pair, rule):
    """The compared offsets where the rule's line says each side's decoding
    starts: "at A", or "at A in File1, B in File2"."""
    match = re.match(r'Decoding starts at ([0-9A-F]{8})h(?: in File1, ([0-9A-F]{8})h in File2)?', rule)
    return [(int(match.group(1 + n) or match.group(1), 16) - pair.origin) % (1 << 32) for n in range(2)]


def keep_instructions(driver, pair, where, shown):
    """The lines both instruction regions show, as the file's bytes from
    where the rule's line says decoding starts, once they are there (a
    block with none shows no rule), each side's first line at that start.
    ndisasm is to decode them from the report's address of the start, as
    the page writes the jumps' targets in the report's numbering."""
    seen = page.wait_until(lambda: state(driver), lambda s: s['rule'] is not None and s['instructions'][0])
    if seen['rule'] is None:
        return
    starts = rule_starts(pair, seen['rule'])
    for n, rows in enumerate(seen['instructions']):
        lines = []
        for row in rows:
            address, hex_bytes, text, _ = row['cells']
            if address:
                offset = (int(address[:-1], 16) - pair.origin) % (1 << 32) - starts[n]
                lines.append({'offset': offset, 'length': len(hex_bytes.split()), 'text': text})
        if lines:
            page.check(lines[0]['offset'] == 0, '%s, File%d: the rule\'s line says decoding starts at %s, its first line '
                       'is %Xh on' % (where, n + 1, pair.address(starts[n]), lines[0]['offset']))
            shown.append({'what': '%s, File%d' % (where, n + 1), 'file': pair.paths[n], 'skip': pair.starts[n] + starts[n],
                          'ip': (pair.origin + starts[n]) % 0x10000, 'lines': lines})


def check_image(driver, pair, words, where, shown):
    want = 'File2 looks loaded at segment %04Xh: %d of %d relocated words differ by %04Xh; every other byte of the ' \
        'image agrees.' % (LOAD_SEGMENT, 2 * CALLS, 2 * CALLS, LOAD_SEGMENT)
    expect_summary(driver, pair, want, where)
    drawn = state(driver, with_map=True)['map']
    page.check(drawn and one_colour(drawn), where + ': the map shows %d marks in %s, not in one colour'
               % (len(drawn), sorted({c for _, _, c in drawn})))
    walk_blocks(driver, pair, where, shown)
    seen = state(driver)
    page.check(seen['marks'] and all(mark['text'] == 'relocated' and not mark['dim'] for mark in seen['marks']),
               where + ': the report\'s rows in view are marked %s' % [m['text'] for m in seen['marks']])
    page.control(driver, 'Hide relocated words').click()
    expect_state(driver, lambda s: s['map'] == [] and s['marks'] and all(mark['dim'] for mark in s['marks']) and
                 not page.control(driver, 'Next difference').enabled(),
                 lambda s: where + ': with relocated words hidden the map keeps %d marks, the report\'s rows %s dimmed, '
                 'Next is %s' % (len(s['map']), [m['dim'] for m in s['marks']],
                                 'enabled' if page.control(driver, 'Next difference').enabled() else 'disabled'),
                 with_map=True)
    page.control(driver, 'Hide relocated words').click()


def check_moved(driver, pair, words, where, shown):
    moved_words = [w for w in words[0] if pair.byte(0, w) != pair.byte(1, w) or pair.byte(0, w + 1) != pair.byte(1, w + 1)]
    seen = expect_summary(driver, pair, '%d relocated words differ, all by %04Xh.' % (len(moved_words), MOVED_PARAGRAPHS),
                          where)
    page.check(seen['entries'] == 'Relocation entries, matched by number: %d the same' % len(words[0]),
               where + ': the entries matched say %r' % seen['entries'])
    page.control(driver, 'Hide relocated words').click()
    code = [block for block in pair.blocks if not any(w <= block[0] < w + 2 for w in words[0])]
    want = '1 block differs (%d rows of the report): Next difference goes to the first.' % len(pair.rows)
    if not page.check(len(code) == 1, where + ': the blocks of code are %s, not one' % code) or \
            not expect_state(driver, lambda s: s['status'] == want,
                             lambda s: where + ': with relocated words hidden the status says %r, not %r'
                             % (s['status'], want)):
        return
    page.control(driver, 'Next difference').click()
    start = code[0][0]
    want = pair.status(start).replace('block %d of %d' % (pair.block_at(start) + 1, len(pair.blocks)), 'block 1 of 1')
    seen = expect_state(driver, lambda s: s['status'] == want and s['instructions'][0],
                        lambda s: where + ': Next gives %r, not %r (the instructions %s)'
                        % (s['status'], want, s['instructions']))
    if not seen:
        return
    keep_instructions(driver, pair, where + ', the changed instruction', shown)
    # The changed instruction's line, marked on both sides.
    marked = [[row for row in side if row['marked'] and row['cells'][0]] for side in seen['instructions']]
    holds = lambda row: (int(row['cells'][0][:-1], 16) - pair.origin) % (1 << 32) <= start < \
        (int(row['cells'][0][:-1], 16) - pair.origin) % (1 << 32) + len(row['cells'][1].split())
    page.check(all(any(holds(row) for row in side) for side in marked),
               where + ': the lines marked as differing, %s, hold no line of byte %Xh' % (marked, start))
    check_inspector(pair, seen, words, start, where)
    # The line that holds the change chosen: its bytes selected in both grids.
    line = next(row for row in marked[0] if holds(row))
    at = (int(line['cells'][0][:-1], 16) - pair.origin) % (1 << 32)
    length = len(line['cells'][1].split())
    # Its text's cell clicked, brought into view first: WebKit's driver
    # takes a table row for no control, and clicks without scrolling.
    cell = driver.script('''return Array.from(document.querySelectorAll('[aria-label="File1 instructions"] tbody tr'))
        .find((row) => row.cells[0].innerText === arguments[0]).cells[2]''', line['cells'][0])
    driver.script("arguments[0].scrollIntoView({ block: 'center' })", cell)
    cell.click()
    grids = page.expect(lambda: page.call(driver, 'byte-view-state'),
                        lambda s: s['status'].startswith(pair.address(at) + ':'),
                        lambda s: where + ': the line at %s chosen moves the cursor: %r' % (line['cells'][0], s['status']))
    for n, rows in enumerate(grids['sides'] if grids else []):
        selected = [int(row['address'][0][:-1], 16) - pair.origin + k for row in rows
                    for k, c in enumerate(row['cells']) if c['selected']]
        page.check(selected == list(range(at, at + length)), where + ': the line at %s chosen selects %s of File%d'
                   % (line['cells'][0], selected, n + 1))
    # The start a byte later: the rule's line says so.
    page.control(driver, 'Start a byte later').click()
    expect_state(driver, lambda s: s['rule'] and '1 byte after the rule\'s start' in s['rule'],
                 lambda s: where + ': Start a byte later gives %r' % s['rule'])
    page.control(driver, 'Hide relocated words').click()


def expect_summary(driver, pair, want, where):
    """The state once the summary of the relocated words says want (or,
    with a failure, when it has not), its two headers checked against
    vondle's reports."""
    seen = expect_state(driver, lambda s: s['summary'] == want,
                        lambda s: where + ': the summary says %r, not %r' % (s['summary'], want)) or state(driver)
    check_headers(pair, seen, where)
    return seen


def check_inspector(pair, seen, words, offset, where):
    """The data inspector at the cursor, against the files' bytes."""
    wanted = []
    for n in range(2):
        data = pair.data[n][pair.starts[n] + offset:pair.starts[n] + offset + 4]
        column = []
        for size in (1, 2, 4):
            value = int.from_bytes(data[:size], 'little')
            signed = value - (1 << 8 * size) if value >= 1 << (8 * size - 1) else value
            column.append('%0*Xh, %d, %d' % (2 * size, value, value, signed))
        segment, word = struct.unpack('<HH', data)[::-1]
        place = segment * 16 + word
        column.append('%04X:%04X, at %s' % (segment, word, pair.address(place)))
        if pair.place(place) != pair.address(place):
            column.append('%08Xh' % place)
        entries = [k + 1 for k, w in enumerate(words[n] or []) if w == offset]
        column.append('no table: not an MZ program' if words[n] is None else 'no entry names it' if not entries else
                      ('entry ' if len(entries) == 1 else 'entries ') + ', '.join(map(str, entries)) +
                      ' of the relocation table')
        wanted.append(column)
    names = ['The byte', 'The word', 'The double word', 'The two words as SSSS:OOOO'] + \
        (['Its load-image offset'] if len(wanted[0]) == 6 else []) + ['A relocation entry for the word']
    want = [{'cells': [name, wanted[0][k], wanted[1][k]], 'marked': False} for k, name in enumerate(names)]
    page.check(seen['inspector'] == want, where + ': the inspector shows %s, not %s' % (seen['inspector'], want))


def check_one_file(driver, pair, words, where, shown):
    walk_blocks(driver, pair, where, shown)
    seen = state(driver)
    page.check(any(mark['text'] == 'File1 only' for mark in seen['marks']),
               where + ': no row of the report marked as relocated in File1 only (%s)' % [m['text'] for m in seen['marks']])
    page.check(seen['entries'] == 'Relocation entries, matched by number: %d the same, 1 only in File1'
               % (len(words[1])), where + ': the entries matched say %r' % seen['entries'])


def check_plain(driver, pair, words, where, shown):
    seen = state(driver)
    page.check(seen['summary'] is None and seen['headers'] is None,
               where + ': with no header the summary says %r and the headers show %s' % (seen['summary'], seen['headers']))
    walk_blocks(driver, pair, where, shown)


def across_program(segment, only, code, entries):
    """ACROSS_SOURCE assembled with its segment words, the word at 501h and
    the byte of code given, as an .EXE of the entries."""
    image = fixtures.assembled('across-%X' % segment, ACROSS_SOURCE,
                               ['SEGMENT=%d' % segment, 'ONLY=%d' % only, 'CODE=%d' % code])
    return fixtures.program(image, entries)


def entry_rows(pair, entries):
    """The rows of the two tables matched by number, as the page is to show
    them: each entry's SSSS:OOOO and the place of the word it names beside
    the other's, and what it is there."""
    rows = []
    for n in range(max(map(len, entries))):
        matched = [table[n] if n < len(table) else None for table in entries]
        if None in matched:
            said = 'only in File%d' % (1 if matched[0] else 2)
        elif matched[0] == matched[1]:
            said = 'the same'
        else:
            said = 'the same offset, another segment' if matched[0][0] == matched[1][0] else 'another place'
        pointers = ['%04X:%04X at %s' % (entry[1], entry[0], pair.place(entry[1] * 16 + entry[0])) if entry else ''
                    for entry in matched]
        rows.append({'cells': ['Entry %d' % (n + 1)] + pointers + [said], 'marked': said != 'the same'})
    return rows


def check_across(driver, pair, entries, where, shown):
    """Every row of the report marked as what its byte is; with relocated
    words hidden, the count and Next's stops those of the blocks that are
    not relocated words alone, the map's marks of the rest kept as drawn
    before and the relocated rows dimmed; the status at each differing
    byte; the entries matched by number as each table lists them."""
    rows = {pair.line_text(line): offset for line, _, offset in pair.rows}
    marks = lambda s: {mark['line']: mark['text'] for mark in s['marks']}
    wanted = {line: pair.mark(offset) for line, offset in rows.items()}
    seen = expect_state(driver, lambda s: marks(s) == wanted and not any(mark['dim'] for mark in s['marks']),
                        lambda s: where + ': the report\'s rows are marked %s, not %s' % (marks(s), wanted),
                        with_map=True)
    # Each place a mark of its own on the map; those of the relocated
    # words alone go while they are hidden.
    drawn = seen and seen['map']
    if not seen or not page.check(len(drawn) == len(ACROSS_PLACES), where + ': the map shows %d marks for the %d '
                                  'places that differ: %s' % (len(drawn), len(ACROSS_PLACES), drawn)):
        return
    kept = [mark for mark, place in zip(drawn, ACROSS_PLACES) if pair.kind(place)[0] != 'relocated']
    page.control(driver, 'Hide relocated words').click()
    steps = [start for start, end, _ in pair.blocks if any(pair.kind(at)[0] != 'relocated' for at in range(start, end))]
    count = lambda s: s['status'].split(' ')[0]
    dimmed = lambda s: {mark['line']: mark['dim'] for mark in s['marks']}
    expect_state(driver, lambda s: s['map'] == kept and count(s) == str(len(steps)) and
                 dimmed(s) == {line: pair.kind(offset)[0] == 'relocated' for line, offset in rows.items()},
                 lambda s: where + ': with relocated words hidden the map shows %s, not %s; the status %r, not %d '
                 'blocks; the rows dimmed %s' % (s['map'], kept, s['status'], len(steps), dimmed(s)), with_map=True)
    for n, at in enumerate(steps):
        page.control(driver, 'Next difference').click()
        if not expect_state(driver, lambda s: s['status'].startswith(pair.address(at) + ':'),
                            lambda s: where + ': with relocated words hidden Next\'s stop %d is %r, not at %s'
                            % (n + 1, s['status'], pair.address(at))):
            break
    page.control(driver, 'Hide relocated words').click()
    # What the status says of each differing byte, both of each word's
    # (the report has a row only where the difference changes).
    for offset in (at for start, end, _ in pair.blocks for at in range(start, end)):
        page.go_to(driver, '%X' % ((pair.origin + offset) % fixtures.ADDRESSES))
        want = pair.status(offset)
        expect_state(driver, lambda s: s['status'] == want,
                     lambda s: where + ': the status at %Xh says %r, not %r' % (offset, s['status'], want))
    check_headers(pair, state(driver), where)
    summary = driver.script("return document.querySelector('#panel-compare .header-entries summary')")
    summary.click()
    want = entry_rows(pair, entries)
    expect_state(driver, lambda s: s['entryRows'] == want,
                 lambda s: where + ': the entries matched by number show %s, not %s' % (s['entryRows'], want))
    summary.click()


def pairs():
    exe, image, words = program()
    moved_exe, _, _ = program(moved=MOVED_PARAGRAPHS, changed=True)
    dropped_exe, dropped_image, _ = program(dropped=1)
    dropped = bytearray(dropped_exe)
    struct.pack_into('<H', dropped, len(dropped) - len(dropped_image) + words[-1], 0x4321)
    files = {name: fixtures.write('kinds/' + name, data) for name, data in (
        ('PROG.EXE', exe), ('PROG.DMP', fixtures.loaded(image, words, LOAD_SEGMENT)), ('MOVED.EXE', moved_exe),
        ('DROPPED.EXE', bytes(dropped)), ('A.BIN', fixtures.pattern(300, 5)),
        ('B.BIN', bytes((b + (1 if 40 <= i < 44 or i == 200 else 0)) % 256 for i, b in enumerate(fixtures.pattern(300, 5)))),
        ('SAMPLE1.EXE', fixtures.sample('PROG.EXE')), ('SAMPLE2.EXE', fixtures.sample('PROG2.EXE')),
        ('ACROSS1.EXE', across_program(0x0003, 0x0005, 0x90, ACROSS_ENTRIES[0])),
        ('ACROSS2.EXE', across_program(0x0104, 0x0207, 0x40, ACROSS_ENTRIES[1])))}
    listed = lambda count: words[:count]
    return [
        ('a program against its image loaded at %04Xh' % LOAD_SEGMENT, 'PROG.EXE', 'PROG.DMP', [words, None],
         check_image),
        ('a segment moved and an instruction changed', 'PROG.EXE', 'MOVED.EXE', [words, words], check_moved),
        ('a word relocated in one file only', 'PROG.EXE', 'DROPPED.EXE', [words, listed(len(words) - 1)],
         check_one_file),
        ('a pair with no header', 'A.BIN', 'B.BIN', [None, None], check_plain),
        ('segment words across rows, reads and intervals', 'ACROSS1.EXE', 'ACROSS2.EXE', ACROSS_ENTRIES, check_across),
        ('the samples', 'SAMPLE1.EXE', 'SAMPLE2.EXE', None, check_plain_samples),
    ], files


def check_plain_samples(driver, pair, words, where, shown):
    check_headers(pair, state(driver), where)
    walk_blocks(driver, pair, where, shown)


def check_kinds(driver, url):
    e = driver.engine + ': what each difference is'
    page.open_page(driver, url)
    table, files = pairs()
    shown = []
    for what, first, second, words, run in table:
        here = e + ', ' + what
        pair = Pair([files[first], files[second]], '', 0 if second.endswith('.EXE') else 0x100)
        if page.run_pair(driver, pair, here) is None:
            continue
        run(driver, pair, words, here, shown)
    listing = os.path.join(page.WORK, driver.engine + '-shown-instructions.json')
    with open(listing, 'w') as out:
        json.dump(shown, out)
    done = subprocess.run(['node', os.path.join(os.path.dirname(__file__), 'shown_instructions_test.js'), listing],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    said = done.stdout.decode('utf-8', 'replace').strip().split('\n')
    page.check(done.returncode == 0 and shown, e + ': the instructions shown against ndisasm: %s' % said[-12:])
    print('web: %s: %s' % (driver.engine, said[-1]))
