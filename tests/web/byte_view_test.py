# SPDX-License-Identifier: BSD-2-Clause
"""The Compare tool's byte view, driven as a user drives it, for
tests/web/page_test.py, which hands over itself (`page`: its fixtures'
helpers, its controls, its record of failures) and the driver:

  - both grids' rows, screen by screen (PageDown, End, Home), against the
    files' bytes read here: each row's address as tresk's report gives
    that compared offset, its bytes' cells, their characters, a mark on
    exactly the bytes that differ from the other file's, an empty side
    past a file's end; for headers of two sizes, no header, -H (its
    addresses wrapping past FFFFFFFFh), a longer second and a longer
    first file, and a header longer than its file;
  - Next and Previous difference through every row of the native
    program's report and back, the view's current byte, the report's
    chosen row and the map's chosen mark at each;
  - Go to address, with and without its h, past the end and not an
    address; a row chosen in the report or on the map moving the view,
    and the cursor moving into a row's bytes choosing that row;
  - the view by keyboard alone (Tab, Enter, F6, Shift+F6, PageUp,
    PageDown, Home, End, the arrows) and by the mouse wheel;
  - on two sparse files of 3.9 GiB, a hundred jumps, each showing the
    planted bytes it jumps to, reading only slices of a few rows, and the
    browser's memory flat over them.
"""
import os
import subprocess
import time

ROW = 16
SHOWN = 16       # the rows on screen
CONTEXT = 3      # rows above a difference jumped to
ADDRESSES = 1 << 32
BLOCK = 32 * ROW  # the most the view reads at once

# Each grid's rows as a screen reader has them: by role, the marks as
# <mark>, the current byte as aria-current, the cursor as the grid's
# active descendant.
STATE = '''
const sides = ['File1 bytes', 'File2 bytes'].map((name) => {
    const region = Array.from(document.querySelectorAll('[role=region]')).find((e) => e.getAttribute('aria-label') === name);
    const grid = region.querySelector('[role=grid]');
    const offsetOf = (cell) => (Number(cell.closest('[role=row]').getAttribute('aria-rowindex')) - 1) * 16 +
        Number(cell.getAttribute('aria-colindex')) - 2;
    const rows = Array.from(grid.querySelectorAll('[role=row]')).filter((row) => !row.hidden).map((row) => {
        const cells = Array.from(row.querySelectorAll('[role=gridcell]'));
        const hidden = row.querySelector('[aria-hidden=true]');
        return {
            index: Number(row.getAttribute('aria-rowindex')) - 1,
            address: Array.from(row.querySelectorAll('[role=rowheader]'), (e) => e.textContent),
            cells: cells.map((cell) => cell.textContent),
            marked: cells.map((cell) => cell.querySelectorAll('mark').length === 1 &&
                cell.querySelector('mark').textContent === cell.textContent),
            characters: hidden ? hidden.textContent : null,
        };
    });
    const active = grid.getAttribute('aria-activedescendant');
    const cursor = active && document.getElementById(active);
    return {
        rowCount: Number(grid.getAttribute('aria-rowcount')),
        rows,
        current: Array.from(grid.querySelectorAll('[role=gridcell][aria-current=true]'), offsetOf),
        cursor: cursor && grid.contains(cursor) ? offsetOf(cursor) : null,
    };
});
const report = Array.from(document.querySelectorAll('[aria-label=Report]')).find((e) => e.offsetParent);
const canvas = document.querySelector('#panel-compare canvas');
return { sides, status: document.querySelector('#panel-compare .byte-status').textContent,
         line: report ? report.dataset.chosenLine : null, mark: canvas.dataset.chosen || '' };'''

GRID = '''
const region = Array.from(document.querySelectorAll('[role=region]')).find((e) => e.getAttribute('aria-label') === arguments[0]);
return region.querySelector('[role=grid]');'''


class Pair:
    """A pair of files as tresk compares them, from their bytes alone."""

    def __init__(self, page, paths, options, origin):
        self.paths, self.options, self.origin = paths, options, origin
        self.data = [open(p, 'rb').read() for p in paths]
        self.starts = [page.skipped(d) for d in self.data]
        self.counts = [max(0, len(d) - s) for d, s in zip(self.data, self.starts)]
        self.length = max(self.counts)
        self.row_count = -(-self.length // ROW)
        self.last_top = max(0, self.row_count - SHOWN)
        report = subprocess.run([os.path.join(page.NATIVE, 'tresk')] + paths + options.split(),
                                stdout=subprocess.PIPE).stdout
        self.rows = [(line, address, (address - origin) % ADDRESSES) for line, address, _, _ in page.report_rows(report)]

    def case(self):
        return {'program': 'tresk', 'files': self.paths, 'options': self.options, 'origin': self.origin}

    def side(self, n, start, end):
        """File n's compared bytes from offset start up to end."""
        end = min(end, self.counts[n])
        return self.data[n][self.starts[n] + start:self.starts[n] + end] if end > start else b''

    def row_covering(self, offset):
        rows = [n for n, (_, _, at) in enumerate(self.rows) if at <= offset]
        return rows[-1] if rows else -1

    def screen(self, top):
        """Both sides' rows from row top on, as the grids are to show them."""
        sides = []
        for n in range(2):
            rows = []
            for r in range(top, min(top + SHOWN, self.row_count)):
                mine, other = self.side(n, ROW * r, ROW * r + ROW), self.side(1 - n, ROW * r, ROW * r + ROW)
                rows.append({
                    'index': r,
                    'address': ['%08Xh' % ((self.origin + ROW * r) % ADDRESSES)],
                    'cells': ['%02X' % b for b in mine],
                    'marked': [i < len(other) and b != other[i] for i, b in enumerate(mine)],
                    'characters': '|%s|' % ''.join(chr(b) if 0x20 <= b < 0x7F else '.' for b in mine) if mine else '',
                })
            sides.append(rows)
        return sides


def state(driver):
    return driver.script(STATE)


def wait_for(driver, condition, timeout=10):
    """The view's state once condition holds of it, or the last one seen."""
    deadline = time.time() + timeout
    while True:
        seen = state(driver)
        if condition(seen) or time.time() > deadline:
            return seen
        time.sleep(0.02)


def top_of(seen):
    rows = seen['sides'][0]['rows']
    return rows[0]['index'] if rows else 0


def shown_at(top):
    return lambda seen: top_of(seen) == top and seen['sides'][0]['rows'] != []


def check_screen(page, pair, seen, top, where):
    expected = pair.screen(top)
    for n in range(2):
        got = seen['sides'][n]
        if not page.check(got['rowCount'] == pair.row_count,
                          where + ': File%d\'s grid has %s rows, the compared bytes %d'
                          % (n + 1, got['rowCount'], pair.row_count)):
            return False
        for want, row in zip(expected[n], got['rows'] + [None] * len(expected[n])):
            if not page.check(row == want, where + ': File%d\'s row %d shows %s, the files hold %s'
                              % (n + 1, want['index'], row, want)):
                return False
        if not page.check(len(got['rows']) == len(expected[n]),
                          where + ': File%d shows %d rows from row %d, not %d'
                          % (n + 1, len(got['rows']), top, len(expected[n]))):
            return False
    return True


def at_row(pair, n):
    """The condition of the view at the report's row n, and what it is."""
    line, address, offset = pair.rows[n]
    current = sorted({offset} & set(range(pair.length)))

    def holds(seen):
        return all(side['current'] == [offset] for side, count in zip(seen['sides'], pair.counts)
                   if offset < count) and seen['sides'][0]['cursor'] in (offset, None)
    return holds, line, address, offset, current


def check_row(page, driver, pair, n, where):
    holds, line, address, offset, _ = at_row(pair, n)
    seen = wait_for(driver, holds)
    top = top_of(seen)
    return page.check(holds(seen) and top <= offset // ROW < top + SHOWN and seen['line'] == str(line) and
                      seen['mark'] == '%Xh' % address,
                      where + ': at row %d (%Xh, offset %Xh) the view\'s current bytes are %s, cursor %s, rows from '
                      '%d; the report\'s row %s, the map\'s mark %r'
                      % (n, address, offset, [s['current'] for s in seen['sides']], seen['sides'][0]['cursor'], top,
                         seen['line'], seen['mark']))


def run_pair(page, driver, pair, where):
    end = page.run_case(driver, pair.case())
    if not page.check(end.startswith('Done'), where + ': the run ended with %r' % end):
        return None
    seen = wait_for(driver, lambda s: s['sides'][0]['rowCount'] == pair.row_count and
                    (pair.row_count == 0 or s['sides'][0]['rows'] != []))
    return seen


def check_rows(page, driver, pair, where):
    """Every screen of both grids, from Home by PageDown to the last, then
    End and Home."""
    grid = driver.script(GRID, 'File1 bytes')
    driver.script('arguments[0].focus()', grid)
    driver.press('Home')
    top, cursor = 0, 0
    seen = wait_for(driver, shown_at(0))
    if not check_screen(page, pair, seen, 0, where + ', after Home'):
        return
    while top < pair.last_top:
        driver.press('PageDown')
        top, cursor = min(pair.last_top, top + SHOWN), min(pair.length - 1, cursor + SHOWN * ROW)
        seen = wait_for(driver, shown_at(top))
        holder = 0 if cursor < pair.counts[0] else 1
        if not check_screen(page, pair, seen, top, where + ', after PageDown') or \
                not page.check(seen['sides'][holder]['cursor'] == cursor,
                               where + ': PageDown put the cursor at %s, not %d'
                               % (seen['sides'][holder]['cursor'], cursor)):
            return
    if pair.length == 0:
        return
    for key, top, cursor in (('End', pair.last_top, pair.length - 1), ('Home', 0, 0)):
        driver.press(key)
        seen = wait_for(driver, lambda s: shown_at(top)(s) and s['sides'][0]['cursor'] in (cursor, None))
        check_screen(page, pair, seen, top, where + ', after ' + key)
        holder = 0 if cursor < pair.counts[0] else 1
        page.check(seen['sides'][holder]['cursor'] == cursor,
                   where + ': %s put the cursor at %s, not %d' % (key, seen['sides'][holder]['cursor'], cursor))
        covering = pair.row_covering(cursor)
        if covering >= 0:
            page.check(seen['line'] == str(pair.rows[covering][0]),
                       where + ': the cursor at %d chose the report\'s row %s, not %d'
                       % (cursor, seen['line'], pair.rows[covering][0]))


def check_next_previous(page, driver, pair, where):
    """Next difference through every row, once more at the last, then
    Previous difference back to the first and once more there; each
    screen against the files."""
    if not pair.rows:
        seen = state(driver)
        page.check(not page.control(driver, 'Next difference').enabled(),
                   where + ': Next difference with no row to go to is enabled')
        return
    last = len(pair.rows) - 1
    for button, order in (('Next difference', list(range(len(pair.rows))) + [last]),
                          ('Previous difference', list(range(last - 1, -1, -1)) + [0])):
        for n in order:
            page.control(driver, button).click()
            if not check_row(page, driver, pair, n, where + ': %s' % button):
                return
        check_screen(page, pair, state(driver), top_of(state(driver)), where + ': after %s' % button)
        page.check(state(driver)['status'].startswith('No difference'),
                   where + ': %s past the last row says %r' % (button, state(driver)['status']))


def go_to(page, driver, text):
    field = page.control(driver, 'Go to address')
    field.clear()
    field.type(text)
    driver.press('Enter')


def check_go_to(page, driver, pair, where):
    """Go to address: each address the report would write for a compared
    offset, as typed; the cursor there, its row on screen, the report's
    row that covers it chosen. Past the end and a word that is no
    address leave the view where it is and say why."""
    last = pair.length - 1
    for offset, text in ((last, '%Xh' % ((pair.origin + last) % ADDRESSES)),
                         (0, ' %X ' % pair.origin),
                         (min(last, 0x2A), '%xH' % ((pair.origin + min(last, 0x2A)) % ADDRESSES))):
        before = top_of(state(driver))
        go_to(page, driver, text)
        seen = wait_for(driver, lambda s: s['sides'][0]['cursor'] == offset)
        top = top_of(seen)
        row = offset // ROW
        wanted = before if before <= row < before + SHOWN else max(0, min(pair.last_top, row - CONTEXT))
        page.check(seen['sides'][0]['cursor'] == offset and top == wanted,
                   where + ': Go to address %r put the cursor at %s with rows from %d, not at %d'
                   % (text, seen['sides'][0]['cursor'], top, offset))
        check_screen(page, pair, seen, top, where + ': after Go to address %r' % text)
        covering = pair.row_covering(offset)
        if covering >= 0:
            page.check(seen['line'] == str(pair.rows[covering][0]),
                       where + ': Go to address %r chose the report\'s row %s, not %d'
                       % (text, seen['line'], pair.rows[covering][0]))
    before = state(driver)
    for text, said in (('%Xh' % ((pair.origin + pair.length) % ADDRESSES), 'No compared byte'),
                       ('12 34', 'Type a hex address'), ('0x100', 'Type a hex address')):
        go_to(page, driver, text)
        seen = wait_for(driver, lambda s: s['status'].startswith(said), timeout=3)
        page.check(seen['status'].startswith(said) and seen['sides'] == before['sides'],
                   where + ': Go to address %r says %r and leaves the view as it was' % (text, seen['status']))


def check_links(page, driver, pair, where):
    """A row chosen in the report, then a mark chosen on the map, moves the
    view to it; the cursor stepping into a row's bytes chooses that row."""
    if len(pair.rows) < 2:
        return
    canvas = driver.script("return document.querySelector('#panel-compare canvas')")
    driver.script('arguments[0].focus()', canvas)
    driver.press('Home', 'Enter')
    check_row(page, driver, pair, 0, where + ': the map\'s first mark chosen')
    report = page.control(driver, 'Report')
    driver.script('arguments[0].focus()', report)
    driver.press(*['ArrowDown'] * (pair.rows[1][0] - pair.rows[0][0]))
    check_row(page, driver, pair, 1, where + ': the report\'s next row chosen by keyboard')
    # Just before row 1's byte, then a step right onto it.
    offset = pair.rows[1][2]
    if offset > pair.rows[0][2] + 1:
        go_to(page, driver, '%X' % ((pair.origin + offset - 1) % ADDRESSES))
        wait_for(driver, lambda s: s['sides'][0]['cursor'] == offset - 1)
        driver.script('arguments[0].focus()', driver.script(GRID, 'File1 bytes'))
        driver.press('ArrowRight')
        check_row(page, driver, pair, 1, where + ': the cursor stepped onto the row\'s byte')


def check_keyboard(page, driver, url, pair, where):
    """Tab and the view's keys alone, from a run started by keyboard."""
    page.open_page(driver, url)
    page.tab_to(driver, 'First file').pick(pair.paths[0])
    page.tab_to(driver, 'Second file').pick(pair.paths[1])
    page.tab_to(driver, 'Run')
    page.clear_message(driver)
    driver.press('Enter')
    page.wait_for_end(driver)
    page.tab_to(driver, 'Next difference')
    driver.press('Enter')
    if not check_row(page, driver, pair, 0, where + ': Enter on Next difference'):
        return
    page.tab_to(driver, 'Go to address')
    offset = pair.rows[-1][2]
    driver.type_keys('%Xh' % pair.rows[-1][1])
    driver.press('Enter')
    check_row(page, driver, pair, len(pair.rows) - 1, where + ': Go to address typed')
    grid = driver.script(GRID, 'File1 bytes')
    for _ in range(10):
        driver.press('Tab')
        if driver.focused() == grid:
            break
    if not page.check(driver.focused() == grid, where + ': Tab reaches File1\'s bytes'):
        return
    for keys, row in ((['Home', 'F6'], 0), (['F6'], 1), (['Shift+F6'], 0), (['End', 'Shift+F6'], len(pair.rows) - 1)):
        driver.press(*keys)
        if not check_row(page, driver, pair, row, where + ': ' + ' '.join(keys)):
            return
    top = top_of(state(driver))
    for key, cursor, moved in (('ArrowUp', offset - ROW, top), ('PageUp', offset - ROW - SHOWN * ROW, max(0, top - SHOWN)),
                               ('ArrowDown', offset - SHOWN * ROW, None)):
        if cursor < 0:
            break
        driver.press(key)
        seen = wait_for(driver, lambda s: s['sides'][0]['cursor'] == cursor)
        shown = top_of(seen)
        page.check(seen['sides'][0]['cursor'] == cursor and (moved is None or shown <= cursor // ROW < shown + SHOWN),
                   where + ': %s put the cursor at %s, not %d' % (key, seen['sides'][0]['cursor'], cursor))
        check_screen(page, pair, seen, shown, where + ': after ' + key)


# The wheel's turns that reach the grid from here on, in rows.
WHEELS = '''
const grid = arguments[0], height = grid.querySelector('[role=row]').getBoundingClientRect().height;
const turns = window.__wheels = [];
grid.addEventListener('wheel', (event) => turns.push(event.deltaMode === 1 ? event.deltaY :
    event.deltaMode === 2 ? event.deltaY * 16 : event.deltaY / height), { capture: true, passive: true });'''


def check_wheel(page, driver, pair, where):
    """The wheel scrolls the rows by its turns and leaves the cursor on its
    byte; at the top it scrolls no further."""
    grid = driver.script(GRID, 'File1 bytes')
    driver.script('arguments[0].focus()', grid)
    driver.press('Home')
    wait_for(driver, shown_at(0))
    driver.script(WHEELS, grid)
    height = driver.script("return arguments[0].querySelector('[role=row]').getBoundingClientRect().height", grid)
    top, rest = 0, 0.0
    for rows in (3, 5, -20):
        driver.script('window.__wheels.length = 0')
        try:
            driver.wheel(grid, round(rows * height))
        except Exception as error:  # a driver without wheel actions
            page.not_here(driver, 'the mouse wheel (%s)' % (str(error).splitlines() or [repr(error)])[0])
            return
        time.sleep(0.3)
        turns = driver.script('return window.__wheels')
        if not turns:
            # WebKitWebDriver drops some of its wheel actions.
            page.not_here(driver, 'a turn of the wheel (the driver sent the page none)')
            continue
        # The part of a row left over is kept for the next turn, as the
        # page keeps it, where the rows can move that way.
        for turn in turns:
            if (top if turn < 0 else pair.last_top - top) > 0:
                rest += turn
                top = max(0, min(pair.last_top, top + int(rest)))
                rest -= int(rest)
        seen = wait_for(driver, shown_at(top), timeout=3)
        # The cursor stays on its byte, above the rows shown or on them.
        page.check(top_of(seen) == top and seen['sides'][0]['cursor'] == (0 if top == 0 else None),
                   where + ': the wheel turned by %s rows shows rows from %d, not %d (cursor %s)'
                   % (turns, top_of(seen), top, seen['sides'][0]['cursor']))
        check_screen(page, pair, seen, top_of(seen), where + ': after the wheel')


def pairs(page):
    write = page.write
    body = page.pattern(700, 11)
    changed = bytearray(body)
    # Runs of one difference, a difference that changes, the last byte.
    for at, delta in ((0, 1), (1, 1), (40, 5), (47, 5), (300, -7), (301, 9), (512, 1), (699, 1)):
        changed[at] = (changed[at] + delta) % 256
    files = {
        'plain1': write('bytes/plain1.bin', body),
        'plain2': write('bytes/plain2.bin', bytes(changed)),
        'longer': write('bytes/longer.bin', body + b'a tail of 37 bytes, past the other..'),
        'small': write('bytes/small.exe', page.header(paragraphs=2, pages=2, last_page=20) + bytes(4) + body[:500]),
        'large': write('bytes/large.exe', page.header(paragraphs=4, pages=2, last_page=52, cs=1) + bytes(36) +
                       bytes(changed[:530])),
        'cut': write('bytes/cut.exe', b'MZ' + bytes(7)),
    }
    table = [
        ('headers of two sizes', 'small', 'large', '', 0),
        ('no header', 'plain1', 'plain2', '', 0x100),
        ('-H, the addresses wrapping', 'plain1', 'plain2', '-H-100', 0xFFFFFF00),
        ('a longer second file', 'plain2', 'longer', '-H0', 0),
        ('a longer first file', 'longer', 'plain2', '', 0x100),
        ('a header longer than its file', 'cut', 'plain2', '', 0x100),
    ]
    return [(what, Pair(page, [files[a], files[b]], options, origin)) for what, a, b, options, origin in table]


def check_byte_view(page, driver, url, where, every_pair=True):
    """The table of pairs, or (every_pair false) the one with -H alone,
    whose addresses wrap: the view reads its files in the page, from disk
    and served alike."""
    e = driver.engine + ': the byte view (%s)' % where
    page.open_page(driver, url)
    table = pairs(page)
    for what, pair in table if every_pair else table[2:3]:
        here = e + ', ' + what
        seen = run_pair(page, driver, pair, here)
        if seen is None or not check_screen(page, pair, seen, 0, here + ', at the start'):
            continue
        check_next_previous(page, driver, pair, here)
        check_rows(page, driver, pair, here)
    wrapped = table[2][1]
    run_pair(page, driver, wrapped, e)
    check_go_to(page, driver, wrapped, e + ', ' + table[2][0])
    check_links(page, driver, wrapped, e + ', ' + table[2][0])
    check_wheel(page, driver, wrapped, e + ', ' + table[2][0])


def check_byte_view_keyboard(page, driver, url, f):
    pair = Pair(page, [f['PROG.EXE'], f['PROG2.EXE']], '', 0)
    check_keyboard(page, driver, url, pair, driver.engine + ': the byte view by keyboard')


# ---- two files of 3.9 GiB --------------------------------------------------

BIG = (39 << 30) // 10 // ROW * ROW
PLANTED = 101


def big_pair(page):
    """Two sparse files of BIG bytes, the second with a byte changed at
    PLANTED places spread over all of it, each a row of its own (the
    difference alternating between +1 and +2)."""
    paths = [os.path.join(page.WORK, 'files', name) for name in ('huge1.bin', 'huge2.bin')]
    places = [n * (BIG // PLANTED) + n % ROW for n in range(PLANTED)]
    for n, path in enumerate(paths):
        with open(path, 'wb') as out:
            out.truncate(BIG)
            for at, place in enumerate(places):
                out.seek(place)
                out.write(bytes([0x41 + (1 + at % 2 if n else 0)]))
    return paths, places


# The button named arguments[0] clicked once for each offset of
# arguments[1], each time waiting for that offset's byte to be current in
# both grids; gives what each jump showed and the milliseconds from the
# click to its rows in the page, up to the first jump that showed nothing
# in 10 s.
JUMPS = '''
const [button, wanted, done] = arguments;
const grids = ['File1 bytes', 'File2 bytes'].map((name) => Array.from(document.querySelectorAll('[role=region]'))
    .find((e) => e.getAttribute('aria-label') === name).querySelector('[role=grid]'));
const next = Array.from(document.querySelectorAll('button')).find((b) => b.textContent === button);
const currentOf = (grid) => {
    const cell = grid.querySelector('[role=gridcell][aria-current=true]');
    return cell && [(Number(cell.closest('[role=row]').getAttribute('aria-rowindex')) - 1) * 16 +
        Number(cell.getAttribute('aria-colindex')) - 2, cell.textContent];
};
const shown = [];
const jump = (n) => {
    if (n === wanted.length)
        return done(shown);
    const started = performance.now();
    let seen = false;
    // Looked at after each change of the grids, and now and then for the
    // time out; WebKit may draw before click() returns.
    const look = () => {
        const found = grids.map(currentOf);
        if (seen || !(found.every((f) => f && f[0] === wanted[n]) || performance.now() - started > 10000))
            return;
        seen = true;
        observer.disconnect();
        clearInterval(timer);
        shown.push([performance.now() - started, found]);
        setTimeout(() => jump(found.every((f) => f && f[0] === wanted[n]) ? n + 1 : wanted.length), 0);
    };
    const observer = new MutationObserver(look);
    grids.forEach((grid) => observer.observe(grid, { subtree: true, childList: true, attributes: true, characterData: true }));
    const timer = setInterval(look, 100);
    next.click();
    look();
};
jump(0);'''

# Every read of a Blob's bytes the page makes from here on: its size.
READS = '''
const reads = window.__reads = [];
for (const name of ['arrayBuffer', 'text', 'stream']) {
    const original = Blob.prototype[name];
    Blob.prototype[name] = function () {
        reads.push(this.size);
        return original.apply(this, arguments);
    };
}
const readAs = FileReader.prototype.readAsArrayBuffer;
FileReader.prototype.readAsArrayBuffer = function (blob) {
    reads.push(blob.size);
    return readAs.apply(this, arguments);
};'''


def check_big_jumps(page, driver, url, paths, places, where):
    """A hundred jumps forward through the report of two 3.9 GiB files and
    a hundred back: each shows the planted bytes, the page reads nothing
    but slices of a block, and the browser's memory does not grow with the
    files."""
    e = driver.engine + ': the byte view on two %.1f GiB files (%s)' % (BIG / 2 ** 30, where)
    page.open_page(driver, url)
    page.pick(driver, 'First file', paths[0])
    page.pick(driver, 'Second file', paths[1])
    page.clear_message(driver)
    began = time.time()
    page.control(driver, 'Run').click()
    end = page.wait_for_end(driver, timeout=600)
    ran = time.time() - began
    if not page.check(end.startswith('Done'), e + ': the run ended with %r' % end):
        return
    wait_for(driver, lambda s: s['sides'][0]['rowCount'] == -(-BIG // ROW))
    driver.script(READS)
    memory = [browsers_kib(page, driver)]
    jumps = []
    for button, order in (('Next difference', list(range(100))), ('Previous difference', list(range(98, -1, -1)) + [0])):
        shown = driver.async_script(JUMPS, button, [places[n] for n in order], timeout=600)
        time.sleep(1)
        memory.append(browsers_kib(page, driver))
        for n, (ms, found) in zip(order, shown + [(None, None)]):
            want = [[places[n], '%02X' % (0x41 + k * (1 + n % 2))] for k in range(2)]
            if not page.check(found == want, e + ': %s to row %d showed %s, not %s (%s)'
                              % (button, n, found, want, state(driver)['status'])):
                return
        jumps += [ms for ms, _ in shown]
    reads = driver.script('return window.__reads')
    times = sorted(jumps)
    print('web: %s: tresk ran in %.0f s; %d jumps, median %.0f ms, worst %.0f ms; %d reads, %d bytes in all; '
          'the browser\'s processes %.0f MiB before, %+.0f MiB over the jumps forward, %+.0f MiB back'
          % (e, ran, len(times), times[len(times) // 2], times[-1], len(reads), sum(reads), memory[0] / 1024,
             (memory[1] - memory[0]) / 1024, (memory[2] - memory[1]) / 1024))
    page.check(reads and max(reads) <= BLOCK and sum(reads) <= len(times) * 2 * 2 * BLOCK,
               e + ': the jumps read %d slices, up to %d bytes, %d in all: not a few rows each'
               % (len(reads), max(reads or [0]), sum(reads)))
    # The engines' heaps grow by up to 100 MiB over the first jumps after
    # the run (Chromium's renderer), or shrink as the run's windows are
    # collected (WebKit), and then stay; a jump that read its rows from
    # the file's start, or a file read whole, adds GiB.
    page.check(max(memory) - memory[0] < 192 * 1024, e + ': the browser grew by %.0f MiB over the jumps forward '
               'and %.0f MiB more over those back' % ((memory[1] - memory[0]) / 1024, (memory[2] - memory[1]) / 1024))


def browsers_kib(page, driver):
    return page.browsers.resident_kib(driver.pids())
