# SPDX-License-Identifier: BSD-2-Clause
"""The Header tool's bytes, driven as a user drives them and read as a
person sees them (tests/web/probes/header-bytes-state.js), for
tests/web/page_test.py:

  - the grid's rows against the file's bytes read here, by file offset,
    from the start through the header and a screen past it;
  - each byte's name (its title and accessible name) against vondle's own
    report: each word of the fixed part by the label of the line that
    shows its value, a relocation entry's four bytes by its line of the
    listing (its SSSS:OOOO read here from the bytes), the words no line
    shows and the bytes of no field by what they are;
  - every line of the report chosen in turn selecting its field's bytes,
    and every byte of the fields chosen in turn lighting its line, saying
    so where the field lies past the end of the file;
  - Go to CS:IP and Go to relocated word (each entry's, or a few and the
    last) at the bytes they point at, or saying that these lie past the
    end;
  - on ordinary and odd headers: a table past the end, a header longer
    than the file, no relocations, a file shorter than the fixed part, a
    table overlapping the fixed part, a table at an odd offset, CS:IP and
    an entry pointing at the file's length, the listing left out;
  - every header run after the one before in the same page, its grid
    filled when the run is said to be done, and nothing of it left after
    a file that is not MZ;
  - the same by keyboard alone, and a byte chosen by the mouse.
"""
import os
import struct
import subprocess

import fixtures
import page_driver as page
from fixtures import ROW, SHOWN

FIXED = 28
# The words of the fixed part in file order: what each holds, and the
# label of the report's line that shows its value (None where none does,
# and the word is named by what it holds).
WORDS = [('Signature', None), ('Bytes in the last page', 'Program size'), ('Page count', 'Program size'),
         ('Relocation count', 'Number of relocation items'), ('Header paragraphs', 'Size of header'),
         ('Minimum allocation', None), ('Maximum allocation', None), ('Initial SS', 'Stack Segment'),
         ('Initial SP', 'Stack Offset'), ('Checksum', 'Checksum'), ('Initial IP', 'Instruction Pointer'),
         ('Initial CS', 'Code Segment'), ('Relocation table offset', 'First Relocation Address'),
         ('Overlay number', 'Overlay Number')]
# The lines that show two words side by side.
PAIRS = {'CS:IP': (10, 11), 'SS:SP': (7, 8)}
# Entries whose line and Go to relocated word are tried: the first ones
# and the last.
TRIED_ENTRIES = 6


def signed(word):
    return word - 0x10000 if word >= 0x8000 else word


class Header:
    """One file as vondle reads its header, from its bytes and from the
    native vondle's own report: each field, its bytes, the label it is to
    be named by and the line of the page's report that shows it."""

    def __init__(self, path, leave_out):
        self.path, self.leave_out = path, leave_out
        self.data = open(path, 'rb').read()
        self.length = len(self.data)
        vondle = os.path.join(page.NATIVE, 'vondle')
        # The labels of the entries come from the whole listing; the lines
        # from the report the page shows.
        whole = subprocess.run([vondle, path], stdout=subprocess.PIPE).stdout.decode('latin-1').split('\n')
        shown = subprocess.run([vondle, path] + (['-X'] if leave_out else []),
                               stdout=subprocess.PIPE).stdout.decode('latin-1').split('\n')
        self.lines = shown
        word = lambda n: fixtures.word_at(self.data, 2 * n)
        self.header_size = 16 * word(4)
        pages, last = word(2), word(1)
        self.sized_end = pages * 512 - (512 - last if last else 0)
        self.table = word(12)
        self.problems = []
        # (offset, length, label, what) for each field, the words first.
        self.fields = []
        for n, (name, label) in enumerate(WORDS):
            self.fields.append((2 * n, 2, label or name, name))
            if label is not None:
                value = self.value_on(whole, label)
                if value is None:
                    self.problems.append('no line "%s" in vondle\'s report' % label)
                elif not self.shows(label, value, word(n)):
                    self.problems.append('the line "%s" shows %r, not the word %04Xh at %d' % (label, value, word(n), 2 * n))
        listing = [line.lstrip('\t') for line in whole if line.startswith('\t') and line.lstrip('\t')[:1].isdigit()]
        for n, line in enumerate(listing):
            at = self.table + 4 * n
            pointer = '%04X:%04X' % (fixtures.word_at(self.data, at + 2), fixtures.word_at(self.data, at))
            if line.split(': ', 1)[1].split(' - ')[0] != pointer:
                self.problems.append('the listing\'s line %r is not the entry %s at %d' % (line, pointer, at))
            self.fields.append((at, 4, line, 'entry %d' % (n + 1)))
        self.entries = len(listing)
        self.entry_point = self.header_size + 16 * word(11) + word(10)
        self.targets = [self.header_size + 16 * fixtures.word_at(self.data, self.table + 4 * n + 2) +
                        fixtures.word_at(self.data, self.table + 4 * n) for n in range(self.entries)]

    @staticmethod
    def value_on(lines, label):
        for line in lines:
            if line.startswith(label.ljust(28) + '= '):
                return line[30:]
        return None

    def shows(self, label, value, word):
        """Whether the line's value is the word's: the file's own length on
        Program size, the header in bytes, a signed count, a pair."""
        if label == 'Program size':
            return value == '%Xh - %dd' % (self.length, self.length)
        if label == 'Size of header':
            return value == '%04Xh' % (16 * word % 0x10000)
        if label in ('Number of relocation items', 'Overlay Number'):
            return value == str(signed(word))
        return value == '%04Xh' % word

    def line_of(self, label):
        """The number of the report's line that has this label, or None."""
        if not hasattr(self, 'numbers'):
            self.numbers = {}
            for n, line in enumerate(self.lines):
                label_of = line.lstrip('\t') if line.startswith('\t') else line[:28].rstrip() if line[28:30] == '= ' else None
                self.numbers.setdefault(label_of, n)
        return self.numbers.get(label)

    def covering(self, offset):
        return [field for field in self.fields if field[0] <= offset < field[0] + field[1]]

    def name(self, offset):
        fields = self.covering(offset)
        if fields:
            return '; '.join(label for _, _, label, _ in fields)
        if offset < self.header_size:
            return 'Rest of the header'
        return 'Load image' if offset < max(self.header_size, self.sized_end) else 'Past the load image'

    def in_file(self, start, end):
        return [at for at in range(start, end) if at < self.length]

    def fields_end(self):
        return max(start + length for start, length, _, _ in self.fields)

    def screen(self, top):
        rows = []
        for r in range(top, min(top + SHOWN, -(-self.length // ROW))):
            mine = self.data[ROW * r:ROW * r + ROW]
            rows.append({
                'index': r,
                'address': ['%08Xh' % (ROW * r)],
                'cells': ['%02X' % b for b in mine],
                'names': [['%02X, %s' % (b, self.name(ROW * r + i)), self.name(ROW * r + i)] for i, b in enumerate(mine)],
                'characters': '|%s|' % ''.join(chr(b) if 0x20 <= b < 0x7F else '.' for b in mine),
            })
        return rows


def state(driver):
    return page.call(driver, 'header-bytes-state')


def steps(driver, taken):
    return page.call_async(driver, 'header-steps', taken, timeout=300)


def grid_of(driver):
    return page.call(driver, 'region-grid', 'Header bytes')


def check_screens(driver, header, where):
    """From Home by PageDown, every screen of rows as far as the header's
    fields and its end go and a screen beyond, then the last by End,
    against the file's bytes and what each byte is to be named."""
    grid = grid_of(driver)
    driver.script('arguments[0].focus()', grid)
    last_top = max(0, -(-header.length // ROW) - SHOWN)
    end = min(header.length, max(header.fields_end(), header.header_size) + SHOWN * ROW)
    top = 0
    taken = [['grid', 'Home', {'cursor': 0}]]
    tops = [0]
    while top < last_top and (top + SHOWN) * ROW < end:
        top = min(last_top, top + SHOWN)
        taken.append(['grid', 'PageDown', {}])
        tops.append(top)
    # And the file's last screen, past the load image where it goes on.
    if top < last_top:
        taken.append(['grid', 'End', {}])
        tops.append(last_top)
    shown = []
    for step, top in zip(taken, tops):
        steps(driver, [step])
        seen = expect_state(driver, lambda s: s['window'][0] == ROW * top,
                            lambda s: where + ': %s shows rows from %Xh, not %Xh' % (step[1], s['window'][0], ROW * top))
        if seen is None:
            return
        shown.append(seen)
    for top, seen in zip(tops, shown):
        expected = header.screen(top)
        for want, row in zip(expected, seen['rows'] + [None] * len(expected)):
            if not page.check(row == want, where + ': row %d: %s' % (want['index'], difference(row, want))):
                return
        if not page.check(len(seen['rows']) == len(expected), where + ': %d rows shown from row %d, not %d'
                          % (len(seen['rows']), top, len(expected))):
            return


def difference(row, want):
    """Where a row shown differs from the row wanted."""
    if row is None:
        return 'not shown'
    for key in ('index', 'address', 'characters'):
        if row[key] != want[key]:
            return '%s %r, the file gives %r' % (key, row[key], want[key])
    for key, what in (('cells', 'digits'), ('names', 'name and title')):
        for n, (got, wanted) in enumerate(zip(row[key], want[key])):
            if got != wanted:
                return 'byte %Xh\'s %s %r, the file and the report give %r' % (ROW * want['index'] + n, what, got, wanted)
    return '%d bytes, the file has %d' % (len(row['cells']), len(want['cells']))


def expect_state(driver, condition, message, timeout=10):
    """The view's state once condition holds of it; else None, and a
    failure that says message (or message of the state seen last)."""
    return page.expect(lambda: state(driver), condition, message, timeout)




def past_end(header, fields):
    """What the status is to say of the fields: 'past', 'partly' or None."""
    starts = min(f[0] for f in fields)
    ends = max(f[0] + f[1] for f in fields)
    return 'past' if starts >= header.length else 'partly' if ends > header.length else None


def said_past(status):
    return 'partly' if 'partly past the end' in status else 'past' if 'past the end' in status else None


def check_lines(driver, header, where):
    """Each line of the report chosen in turn, by ArrowDown in the report:
    the bytes of the fields it shows selected, the first of them on screen
    with the cursor on it; nothing selected for a line that shows no
    field. Past the listing's first entries the lines are left."""
    listing = [n for n, line in enumerate(header.lines) if line.startswith('\t') and line.lstrip('\t')[:1].isdigit()]
    # The report ends in a line feed, after which there is no line.
    count = len(header.lines) - (header.lines[-1] == '')
    last = listing[TRIED_ENTRIES - 1] if len(listing) > TRIED_ENTRIES else count - 1
    wanted = []
    for n in range(last + 1):
        fields = [f for f in header.fields if header.line_of(f[2]) == n or
                  (n == header.line_of('CS:IP') and f in [header.fields[i] for i in PAIRS['CS:IP']]) or
                  (n == header.line_of('SS:SP') and f in [header.fields[i] for i in PAIRS['SS:SP']])]
        selected = sorted(set(at for f in fields for at in header.in_file(f[0], f[0] + f[1])))
        wanted.append((n, fields, selected))
    taken = [['report', 'ArrowDown', {'line': n, 'selected': selected}] for n, _, selected in wanted]
    for (n, fields, selected), seen in zip(wanted, steps(driver, taken)):
        shown = [at for at in selected if seen['window'][0] <= at < seen['window'][1]]
        if not page.check(seen['line'] == n and seen['selected'] == shown and shown == selected,
                          where + ': the report\'s line %d (%r) chosen selects bytes %s (lit line %s), not %s'
                          % (n, header.lines[n], seen['selected'], seen['line'], selected)):
            return
        if selected:
            page.check(seen['cursor'] == selected[0], where + ': the line %r put the cursor at %s, not %d'
                       % (header.lines[n], seen['cursor'], selected[0]))
        if fields:
            page.check(said_past(seen['status']) == past_end(header, fields),
                       where + ': the line %r: its field lies %s past the end, and the view says %r'
                       % (header.lines[n], past_end(header, fields), seen['status']))


def check_bytes(driver, header, where):
    """Each byte of the fields in the file chosen in turn, from Home by
    ArrowRight: the bytes of its fields selected and its line of the
    report lit (none for a byte no line shows)."""
    end = min(header.length, header.fields_end(), FIXED + 4 * TRIED_ENTRIES + max(0, header.table - FIXED))
    taken, wanted = [], []
    for at in range(end):
        fields = header.covering(at)
        labels = [f[2] for f in fields]
        line = header.line_of(labels[0]) if labels else None
        selected = sorted(set(b for f in fields for b in header.in_file(f[0], f[0] + f[1])))
        taken.append(['grid', 'Home' if at == 0 else 'ArrowRight', {'cursor': at, 'line': line, 'selected': selected}])
        wanted.append((at, line, selected, fields))
    grid = grid_of(driver)
    driver.script('arguments[0].focus()', grid)
    for (at, line, selected, fields), seen in zip(wanted, steps(driver, taken)):
        shown = [b for b in selected if seen['window'][0] <= b < seen['window'][1]]
        if not page.check(seen['cursor'] == at and seen['line'] == line and seen['selected'] == shown,
                          where + ': byte %Xh (%s) chosen lights line %s and selects %s (cursor %s), not line %s and %s'
                          % (at, header.name(at), seen['line'], seen['selected'], seen['cursor'], line, shown)):
            return
        if fields:
            page.check(said_past(seen['status']) == past_end(header, fields),
                       where + ': byte %Xh: its field lies %s past the end, and the view says %r'
                       % (at, past_end(header, fields), seen['status']))


def choose_line(driver, line, what):
    """The report's line chosen by ArrowDown or ArrowUp from the one lit."""
    lit = state(driver)['line']
    lit = -1 if lit is None else lit
    key = 'ArrowDown' if line > lit else 'ArrowUp'
    steps(driver, [['report', key, {}] for _ in range(abs(line - lit))])
    return expect_state(driver, lambda s: s['line'] == line,
                        lambda s: what + ': line %d could not be chosen (lit: %s)' % (line, s['line'])) is not None


def go_to_expected(header, offset, length):
    if offset >= header.length:
        return {'current': [], 'marked': []}
    return {'current': [offset], 'marked': header.in_file(offset, offset + length), 'cursor': offset}


def check_go_to(driver, header, where):
    """Go to CS:IP, and Go to relocated word for each of the first entries
    and the last, chosen by their lines: the byte or word they point at
    current and marked, on screen, or a line saying it lies past the end."""
    tries = [('CS:IP', header.entry_point, 1, None)]
    chosen = list(range(min(header.entries, TRIED_ENTRIES)))
    if TRIED_ENTRIES < header.entries <= 64:
        chosen.append(header.entries - 1)
    for n in chosen:
        tries.append(('entry %d' % (n + 1), header.targets[n], 2, header.fields[len(WORDS) + n][2]))
    for what, offset, length, label in tries:
        line = header.line_of(label) if label else None
        if label and line is None:
            continue  # the listing left out: no line to choose it by
        if label and not choose_line(driver, line, where + ': the line of ' + what):
            continue
        button = 'Go to CS:IP' if what == 'CS:IP' else 'Go to relocated word'
        expected = go_to_expected(header, offset, length)
        seen = steps(driver, [['button', button, expected]])[0]
        wanted = {key: [at for at in value if seen['window'][0] <= at < seen['window'][1]] if isinstance(value, list)
                  else value for key, value in expected.items()}
        got = {key: seen[key] for key in expected}
        if offset < header.length:
            inside = seen['window'][0] <= offset < seen['window'][1]
            page.check(got == wanted and inside and seen['current'] == [offset],
                       where + ': %s to file offset %Xh shows %s with rows from %Xh (%r)'
                       % (button if not label else button + ' of ' + what, offset, got, seen['window'][0],
                          seen['status']))
        else:
            page.check(seen['current'] == [] and 'past the end of the file' in seen['status'] and
                       '%08Xh' % offset in seen['status'],
                       where + ': %s (%s) to file offset %Xh, past the end, says %r (current %s)'
                       % (button, what, offset, seen['status'], seen['current']))


def check_names_read(driver, header, where):
    """The accessible names the engine computes for the first rows' cells
    (where the driver gives them): their digits and their labels, the runs
    of blanks in a listing's line one blank, as names are computed."""
    found = driver.script("return Array.from(arguments[0].querySelectorAll('.byte')).slice(0, 32)",
                          grid_of(driver))
    if found and found[0].name() is None:
        page.not_here(driver, 'the accessible names of the bytes as the engine computes them; their labels are checked')
        return
    for at, cell in enumerate(found):
        name, label = cell.name(), '%02X, %s' % (header.data[at], ' '.join(header.name(at).split()))
        if not page.check(name == label, where + ': byte %Xh\'s accessible name is %r, not %r' % (at, name, label)):
            return


def check_note(header, where):
    """The note under the bytes says what lies past the end."""
    seen_note = header.seen['note']
    past = any(start + length > header.length for start, length, _, _ in header.fields)
    page.check(('Past the end of the file' in seen_note) == past,
               where + ': fields past the end: %s; the note says %r' % (past, seen_note))
    page.check(('The header is longer than the file' in seen_note) == (header.header_size > header.length),
               where + ': the header of %d bytes in %d; the note says %r' % (header.header_size, header.length, seen_note))


def headers():
    h, write = fixtures.header, fixtures.write
    words = lambda *values: struct.pack('<%dH' % len(values), *values)
    sample = fixtures.sample('PROG.EXE')
    files = {
        'ordinary': write('header/PROG.EXE', sample),
        'gap': write('header/GAP.EXE', fixtures.gap_program()),
        'packed': write('header/PACKED.EXE', fixtures.packed_program()),
        'past': write('header/PAST.EXE', h(relocations=5, table=0x20, ip=0x30) + bytes(4) + words(7, 8, 9)),
        'long': write('header/LONG.EXE', h(paragraphs=0x40, cs=1, ip=0x10, pages=3) + fixtures.pattern(100, 3)),
        'cut': write('header/CUT.EXE', fixtures.cut_header()),
        'overlap': write('header/OVER.EXE', h(relocations=2, table=4, pages=1, last_page=68) + fixtures.pattern(40, 5)),
        # Entries at 1Dh: a word of the table starts at an odd offset.
        'odd': write('header/ODD.EXE', h(relocations=3, table=0x1D, pages=1, last_page=0x80, paragraphs=3, cs=2) +
                     b'\0' + words(0x10, 0, 0x22, 1, 0x05, 2) + bytes(7) + fixtures.pattern(0x80 - 48, 9)),
        # CS:IP and the second entry point exactly at the file's end.
        'at-end': write('header/END.EXE', h(relocations=2, table=0x1C, paragraphs=2, cs=1, ip=0x0C, pages=1,
                                              last_page=60) + words(0, 0, 0x1C, 0) + fixtures.pattern(60 - 36, 5)),
    }
    table = [
        ('an ordinary header', 'ordinary', False),
        ('entries after a gap, data past the load image', 'gap', False),
        ('no relocations', 'packed', False),
        ('a table past the end', 'past', False),
        ('a header longer than the file', 'long', False),
        ('a file shorter than the fixed part', 'cut', False),
        ('a table overlapping the fixed part', 'overlap', False),
        ('a table at an odd offset', 'odd', False),
        ('CS:IP and an entry pointing at the file\'s length', 'at-end', False),
        ('the listing left out', 'ordinary', True),
    ]
    return [(what, Header(files[name], leave_out)) for what, name, leave_out in table]


def run_header(driver, header, where):
    """A run of the header; its grid is to show the file's first rows when
    the run is said to be done, not later."""
    end = page.run_case(driver, {'program': 'vondle', 'files': [header.path], 'leave_out': header.leave_out})
    if not page.check(end.startswith('Done: exit status 0'), where + ': the run ended with %r' % end):
        return False
    header.seen = state(driver)
    first = header.screen(0)
    return page.check(header.seen['rows'][:len(first)] == first and len(header.seen['rows']) == len(first),
                      where + ': when the run is done the grid shows %s, not the file\'s first rows'
                      % [row['address'] for row in header.seen['rows']])


# Served, the page reads its files as from disk: an ordinary header and
# one read past the file's end are enough there.
SERVED = ('an ordinary header', 'a table past the end')


def check_header_bytes(driver, url, where, only=None):
    """The table of headers, or only those named, one after another in one
    page (a header of many entries before a short file among them)."""
    e = driver.engine + ': the header\'s bytes (%s)' % where
    page.open_page(driver, url)
    for n, (what, header) in enumerate(headers()):
        if only is not None and what not in only:
            continue
        here = e + ', ' + what
        for problem in header.problems:
            page.check(False, here + ': the test\'s reading of the header: ' + problem)
        if header.problems or not run_header(driver, header, here):
            continue
        check_note(header, here)
        if n == 0:
            check_names_read(driver, header, here)
        # The lines first, from none lit, as the run leaves the report.
        check_lines(driver, header, here)
        check_screens(driver, header, here)
        check_bytes(driver, header, here)
        check_go_to(driver, header, here)


def check_header_bytes_keyboard(driver, url):
    """A run, Go to CS:IP, the bytes, Enter on an entry and the report by
    Tab, Enter and the view's keys alone; then a byte clicked."""
    e = driver.engine + ': the header\'s bytes by keyboard'
    header = headers()[0][1]
    page.open_page(driver, url)
    page.tab_to(driver, 'Header')
    driver.press('Enter')
    page.tab_to(driver, 'File').pick(header.path)
    page.tab_to(driver, 'Run')
    page.clear_message(driver)
    driver.press('Enter')
    page.wait_for_end(driver)
    page.tab_to(driver, 'Go to CS:IP')
    driver.press('Enter')
    expect_state(driver, lambda s: s['current'] == [header.entry_point],
                 lambda s: e + ': Enter on Go to CS:IP makes %s current, not %Xh' % (s['current'], header.entry_point))
    grid = grid_of(driver)
    for _ in range(5):
        driver.press('Tab')
        if driver.focused() == grid:
            break
    if not page.check(driver.focused() == grid, e + ': Tab reaches the header\'s bytes'):
        return
    # Home, then along the first row onto the Size of header's word, down
    # onto Initial CS, and Enter there.
    size_line, cs_line = header.line_of('Size of header'), header.line_of('Code Segment')
    for keys, cursor, line in ((['Home'], 0, None), (['ArrowRight'] * 8, 8, size_line),
                               (['ArrowDown', 'ArrowRight', 'ArrowRight'] + ['ArrowLeft'] * 4, 0x16, cs_line)):
        driver.press(*keys)
        expect_state(driver, lambda s: s['cursor'] == cursor and s['line'] == line,
                     lambda s: e + ': %s put the cursor at %s lighting line %s, not at %Xh lighting %s'
                     % (' '.join(keys), s['cursor'], s['line'], cursor, line))
    driver.press('Enter')
    expect_state(driver, lambda s: s['current'] == [header.entry_point] and s['cursor'] == header.entry_point,
                 lambda s: e + ': Enter on Initial CS goes to %s, not %Xh' % (s['current'], header.entry_point))
    # The first entry's first byte: Home, a row down and on to 1Eh.
    driver.press('Home', 'ArrowDown', *['ArrowRight'] * 14)
    first = header.fields[len(WORDS)]
    expect_state(driver, lambda s: s['cursor'] == first[0] and s['line'] == header.line_of(first[2]),
                 lambda s: e + ': the keys put the cursor at %s lighting line %s, not on entry 1'
                 % (s['cursor'], s['line']))
    driver.press('Enter')
    seen = expect_state(driver, lambda s: s['current'] == [header.targets[0]] and
                        s['marked'] == [header.targets[0], header.targets[0] + 1],
                        lambda s: e + ': Enter on entry 1 goes to %s (marked %s), not %Xh'
                        % (s['current'], s['marked'], header.targets[0]))
    if seen is None:
        return
    # On to the report, where the next line down from a chosen one
    # selects the next field.
    report = page.control(driver, 'Report')
    for _ in range(6):
        driver.press('Tab')
        if driver.focused() == report:
            break
    if not page.check(driver.focused() == report, e + ': Tab reaches the report'):
        return
    driver.press('ArrowDown')
    line = seen['line'] + 1
    label = header.lines[line].lstrip('\t')
    field = next(f for f in header.fields if f[2] == label)
    expect_state(driver, lambda s: s['line'] == line and s['selected'] == list(range(field[0], field[0] + field[1])),
                 lambda s: e + ': ArrowDown in the report onto %r selects %s' % (header.lines[line], s['selected']))
    # A byte clicked: the Stack Offset's first byte.
    driver.script('arguments[0].focus()', grid)
    driver.press('Home')
    expect_state(driver, lambda s: s['cursor'] == 0, e + ': Home puts the cursor at 0')
    cell = driver.script("return arguments[0].querySelectorAll('.byte')[16]", grid)
    cell.click()
    expect_state(driver, lambda s: s['cursor'] == 16 and s['line'] == header.line_of('Stack Offset') and
                 s['selected'] == [16, 17],
                 lambda s: e + ': a click on byte 10h lights line %s and selects %s' % (s['line'], s['selected']))


def check_not_mz_after(driver, url, f):
    """A file that is not MZ after a header: vondle says so, exit status 1,
    and nothing of the header before stays on screen."""
    e = driver.engine + ': the header\'s bytes after a file that is not MZ'
    page.open_page(driver, url)
    header = headers()[0][1]
    if not run_header(driver, header, e):
        return
    end = page.run_case(driver, {'program': 'vondle', 'files': [f['notexe']]})
    seen = state(driver)
    page.check(end.startswith('Done: exit status 1') and seen['rows'] == [],
               e + ': the run ended with %r, and the grid still shows %s' % (end, [r['address'] for r in seen['rows']]))
