# SPDX-License-Identifier: BSD-2-Clause
"""The Compare tool's byte view, driven as a user drives it and read as a
person sees it (tests/web/probes/byte-view-state.js: the rows laid out and
visible, their rendered text, marks and underlines by their computed
style), for tests/web/page_test.py:

  - both grids' rows, screen by screen (PageDown, End, Home), against the
    files' bytes read here (tests/web/fixtures.py's Pair): each row's
    address as tresk's report gives that compared offset, its bytes'
    digits and characters, a mark on
    exactly the digits and characters of the bytes that differ, the
    longer file's tail shown as the tail, the words on the row where the
    shorter file ends, the current byte and the cursor, and no row of any
    earlier file; for headers of two sizes, no header, -H (its addresses
    wrapping past FFFFFFFFh), a longer second and a longer first file, a
    header longer than its file, runs of differing bytes over the view's
    reads and the blocks' intervals, and blocks that share one difference
    and so one row of the report;
  - only slices of the files read, none longer than an interval of the
    blocks, whatever the files' size;
  - Next and Previous difference through every block found here from
    the bytes (a run of bytes that all differ, the tail one of its own)
    and back: the block's first byte current, the status naming it, the
    report's rows inside it lit;
  - the status after every kind of move (keys, click, Go to address, the
    report, the map) telling the address, both files' bytes and the block;
  - Go to address as 800, 800h and 0x800, empty at each run, and its
    errors (not hex, too long, outside the addresses, which it names),
    gone at the next move;
  - the view by keyboard alone and by the mouse wheel;
  - runs that leave nothing of an earlier run on screen: a shorter pair
    after a longer one, a run that ends with status 1, a refused and an
    empty choice, a cancelled run;
  - a report of 3 MiB of rows, longer than the report's view keeps,
    walked to its end;
  - on two sparse files of 3.9 GiB, a hundred jumps, each showing the
    planted bytes it jumps to, reading only slices of a few rows and the
    intervals of the blocks, and the browser's memory flat over them.
"""
import os
import time

import fixtures
import page_driver as page
from fixtures import ADDRESSES, ROW, SHOWN, Pair

CONTEXT = 3      # rows above a difference jumped to
INTERVAL = 4096   # the most the view reads of a file at once (its blocks' intervals)


def state(driver):
    return page.call(driver, 'byte-view-state')


def expect_view(driver, condition, message, timeout=10):
    """The view's state once condition holds of it; else None, and a
    failure that says message (or message of the state seen last)."""
    return page.expect(lambda: state(driver), condition, message, timeout)


def expect_status(driver, want, where, timeout=10):
    """The view's state once its status says want."""
    return expect_view(driver, said(want), lambda seen: where + ': the status says %r, not %r' % (seen['status'], want),
                       timeout)


def top_of(pair, seen):
    rows = seen['sides'][0] or seen['sides'][1]
    return ((int(rows[0]['address'][0][:-1], 16) - pair.origin) % ADDRESSES) // ROW if rows else 0


def lit(seen, pair, first, last=None):
    """Whether the view's state seen shows the report's lines from first to
    last (first alone where last is left out) lit: the band from the
    first's text to the last's, or, where the report shows a part of
    itself that ends before the last, on to the end of that part."""
    band = seen['lines'] if seen else None
    wanted = [pair.line_text(first), pair.line_text(first if last is None else last)]
    return band is not None and (band[:2] == wanted or band[0] == wanted[0] and band[2] and wanted[1] != band[1])


def said(text):
    return lambda seen: seen['status'] == text


def difference(row, want):
    """Where a row shown differs from the row wanted."""
    if row is None:
        return 'not shown'
    for key in ('address', 'characters', 'end'):
        if row[key] != want[key]:
            return '%s %r, not %r' % (key, row[key], want[key])
    for key in ('cells', 'glyphs'):
        for n, (got, wanted) in enumerate(zip(row[key], want[key])):
            if got != wanted:
                return '%s %d shows %s, not %s' % (key, n, got, wanted)
        if len(row[key]) != len(want[key]):
            return '%d %s, not %d' % (len(row[key]), key, len(want[key]))
    return 'the same'


def check_screen(pair, seen, top, where, current=-1, cursor=-1):
    expected = pair.screen(top, current, cursor)
    for n in range(2):
        got = seen['sides'][n]
        for want, row in zip(expected[n], got + [None] * len(expected[n])):
            if not page.check(row == want, where + ': File%d\'s row at %s: %s' % (n + 1, want['address'][0],
                                                                                  difference(row, want))):
                return False
        if not page.check(len(got) == len(expected[n]),
                          where + ': File%d shows %d rows from row %d, not %d (%s)'
                          % (n + 1, len(got), top, len(expected[n]), [r['address'] for r in got[len(expected[n]):]])):
            return False
    return True


def check_start(pair, seen, where):
    """The screen at the start of a run, seen as page.run_pair gives it
    (None where the run or its status went wrong)."""
    return seen is not None and check_screen(pair, seen, 0, where + ', at the start', cursor=0)


def at_cursor(driver, pair, offset, where, current=None):
    """The view once it tells of the cursor at offset: the status and the
    screen against the files, the cursor and the current byte where they
    are to be."""
    seen = expect_status(driver, pair.status(offset), where)
    if current is None:
        n = pair.block_at(offset)
        current = pair.blocks[n][0] if n is not None else -1
    return seen is not None and check_screen(pair, seen, top_of(pair, seen), where, current, offset) and seen


def check_rows(driver, pair, where):
    """Every screen of both grids, from Home by PageDown to the last, then
    End and Home, with the status at each."""
    if pair.length == 0:
        return
    grid = page.call(driver, 'region-grid', 'File1 bytes')
    driver.script('arguments[0].focus()', grid)
    driver.press('Home')
    if not at_cursor(driver, pair, 0, where + ', after Home'):
        return
    top, cursor = 0, 0
    while top < pair.last_top:
        driver.press('PageDown')
        top, cursor = min(pair.last_top, top + SHOWN), min(pair.length - 1, cursor + SHOWN * ROW)
        seen = at_cursor(driver, pair, cursor, where + ', after PageDown')
        if not seen or not page.check(top_of(pair, seen) == top, where + ': PageDown shows rows from %d, not %d'
                                      % (top_of(pair, seen), top)):
            return
    for key, top, cursor in (('End', pair.last_top, pair.length - 1), ('Home', 0, 0)):
        driver.press(key)
        seen = at_cursor(driver, pair, cursor, where + ', after ' + key)
        if not seen:
            return
        page.check(top_of(pair, seen) == top, where + ': %s shows rows from %d, not %d' % (key, top_of(pair, seen), top))
        covering = pair.row_covering(cursor)
        if covering >= 0:
            page.check(lit(seen, pair, pair.rows[covering][0]),
                       where + ': the cursor at %d lit the report\'s lines %s, not row %d'
                       % (cursor, seen['lines'], pair.rows[covering][0]))


def check_block(driver, pair, n, where):
    """The view at block n, gone to by Next or Previous difference."""
    start = pair.blocks[n][0]
    seen = at_cursor(driver, pair, start, where + ': at block %d' % (n + 1), current=start)
    if not seen:
        return False
    top = top_of(pair, seen)
    lines = pair.lines_of(n)
    first_line = lines and lines.split('-')[0]
    mark = [address for line, address, _ in pair.rows if str(line) == first_line]
    shown = lit(seen, pair, *map(int, lines.split('-'))) if lines else seen['lines'] is None
    return page.check(top <= start // ROW < top + SHOWN and shown and
                      seen['mark'] == ('%Xh' % mark[0] if mark else ''),
                      where + ': at block %d (offset %Xh) rows from %d, the report\'s lines %s (not %s), the map\'s '
                      'mark %r' % (n + 1, start, top, seen['lines'], lines, seen['mark']))


def check_next_previous(driver, pair, where):
    """Next difference through every block, once more at the last, then
    Previous difference back to the first and once more there."""
    if not pair.blocks:
        page.check(not page.control(driver, 'Next difference').enabled(),
                   where + ': Next difference with no block to go to is enabled')
        return
    last = len(pair.blocks) - 1
    for button, order, beyond in (('Next difference', range(len(pair.blocks)), 'No difference after this one.'),
                                  ('Previous difference', range(last - 1, -1, -1), 'No difference before this one.')):
        for n in order:
            page.control(driver, button).click()
            if not check_block(driver, pair, n, where + ': ' + button):
                return
        page.control(driver, button).click()
        expect_status(driver, beyond, where + ': %s past the last block' % button, timeout=3)


def check_go_to(driver, pair, where):
    """Go to address: an address in each of its forms, the cursor there, its
    row on screen, the report's row that covers it chosen; then what is
    wrong with a word that is no address, one too long, and one outside
    the compared bytes, the view staying where it was; the next move
    says where the cursor is again."""
    seen = state(driver)
    field = page.control(driver, 'Go to address')
    page.check(field.attribute('value') == '', where + ': Go to address holds %r at the start of a run'
               % field.attribute('value'))
    last = pair.length - 1
    for offset, text in ((last, '%X' % ((pair.origin + last) % ADDRESSES)),
                         (0, ' 0x%x ' % pair.origin),
                         (min(last, 0x2A), '%xH' % ((pair.origin + min(last, 0x2A)) % ADDRESSES))):
        before = top_of(pair, state(driver))
        page.go_to(driver, text)
        seen = at_cursor(driver, pair, offset, where + ': Go to address %r' % text)
        if not seen:
            return
        top, row = top_of(pair, seen), offset // ROW
        wanted = before if before <= row < before + SHOWN else max(0, min(pair.last_top, row - CONTEXT))
        page.check(top == wanted, where + ': Go to address %r shows rows from %d, not %d' % (text, top, wanted))
        covering = pair.row_covering(offset)
        if covering >= 0:
            page.check(lit(seen, pair, pair.rows[covering][0]),
                       where + ': Go to address %r lit the report\'s lines %s, not row %d'
                       % (text, seen['lines'], pair.rows[covering][0]))
    outside = '%Xh' % ((pair.origin + pair.length) % ADDRESSES)
    for text, message in (
            ('12 34', '"12 34" is not a hex address: type one such as 800, 800h or 0x800.'),
            ('0x80g', '"0x80g" is not a hex address: type one such as 800, 800h or 0x800.'),
            ('12345678901', '"12345678901" is too long for an address, which has at most 8 hex digits.'),
            (outside, 'No compared byte is at %s: the addresses run from %s to %s.'
             % (pair.address(pair.length), pair.address(0), pair.address(last)))):
        before = state(driver)
        page.go_to(driver, text)
        expect_view(driver, lambda seen: seen['status'] == message and seen['sides'] == before['sides'],
                    lambda seen: where + ': Go to address %r says %r and leaves the view as it was'
                    % (text, seen['status']), timeout=3)
    grid = page.call(driver, 'region-grid', 'File1 bytes')
    driver.script('arguments[0].focus()', grid)
    driver.press('ArrowLeft')
    at_cursor(driver, pair, min(last, 0x2A) - 1, where + ': the move after an error of Go to address')


def check_links(driver, pair, where):
    """A row chosen in the report, then a mark chosen on the map, moves the
    view to it and the status tells of it; the cursor stepping into a
    row's bytes chooses that row; a click on a byte's character puts the
    cursor there."""
    if len(pair.rows) < 2:
        return
    canvas = driver.script("return document.querySelector('#panel-compare canvas')")
    driver.script('arguments[0].focus()', canvas)
    driver.press('Home', 'Enter')
    seen = at_cursor(driver, pair, pair.rows[0][2], where + ': the map\'s first mark chosen')
    page.check(lit(seen, pair, pair.rows[0][0]), where + ': the map\'s first mark lights its row')
    report = page.control(driver, 'Report')
    driver.script('arguments[0].focus()', report)
    driver.press(*['ArrowDown'] * (pair.rows[1][0] - pair.rows[0][0]))
    seen = at_cursor(driver, pair, pair.rows[1][2], where + ': the report\'s next row chosen by keyboard')
    page.check(lit(seen, pair, pair.rows[1][0]) and seen['mark'] == '%Xh' % pair.rows[1][1],
               where + ': the report\'s row chosen lights its mark (%r)' % (seen and seen['mark']))
    # Just before row 1's byte, then a step right onto it.
    offset = pair.rows[1][2]
    if offset > pair.rows[0][2] + 1:
        page.go_to(driver, '%X' % ((pair.origin + offset - 1) % ADDRESSES))
        at_cursor(driver, pair, offset - 1, where + ': Go to the byte before a row')
        driver.script('arguments[0].focus()', page.call(driver, 'region-grid', 'File1 bytes'))
        driver.press('ArrowRight')
        seen = at_cursor(driver, pair, offset, where + ': the cursor stepped onto the row\'s byte')
        page.check(lit(seen, pair, pair.rows[1][0]), where + ': the cursor on a row\'s byte chose it')
    # A click on the character of the last byte of File1's first row
    # shown (File2's stand at the window's right edge, where WebKit's
    # driver drops a click).
    character = driver.script("return arguments[0].querySelectorAll('.character')[arguments[1]]",
                              page.call(driver, 'region-grid', 'File1 bytes'), min(ROW, pair.counts[0]) - 1)
    top = top_of(pair, state(driver))
    # The characters stand at the row's right, which a narrow side scrolls
    # out of view; WebKit's driver clicks there without scrolling first.
    driver.script("arguments[0].scrollIntoView({ block: 'nearest', inline: 'nearest' })", character)
    character.click()
    at_cursor(driver, pair, top * ROW + min(ROW, pair.counts[0]) - 1, where + ': a click on a character')


def check_keyboard(driver, url, pair, where):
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
    if not check_block(driver, pair, 0, where + ': Enter on Next difference'):
        return
    page.tab_to(driver, 'Go to address')
    last = pair.blocks[-1][0]
    driver.type_keys(pair.address(last))
    driver.press('Enter')
    at_cursor(driver, pair, last, where + ': Go to address typed')
    grid = page.call(driver, 'region-grid', 'File1 bytes')
    for _ in range(10):
        driver.press('Tab')
        if driver.focused() == grid:
            break
    if not page.check(driver.focused() == grid, where + ': Tab reaches File1\'s bytes'):
        return
    end = len(pair.blocks) - 1
    for keys, n in ((['Home', 'F6'], 0), (['F6'], 1), (['Shift+F6'], 0), (['End', 'Shift+F6'], end)):
        driver.press(*keys)
        if not check_block(driver, pair, n, where + ': ' + ' '.join(keys)):
            return
    cursor = pair.blocks[end][0]
    for key, by in (('ArrowUp', -ROW), ('PageUp', -SHOWN * ROW), ('ArrowDown', ROW), ('ArrowRight', 1)):
        if cursor + by < 0:
            break
        cursor += by
        driver.press(key)
        if not at_cursor(driver, pair, cursor, where + ': after ' + key):
            return


def check_wheel(driver, pair, where):
    """The wheel scrolls the rows by its turns and leaves the cursor on its
    byte and the status as it was; at the top it scrolls no further."""
    grid = page.call(driver, 'region-grid', 'File1 bytes')
    driver.script('arguments[0].focus()', grid)
    driver.press('Home')
    at_cursor(driver, pair, 0, where + ', after Home')
    page.call(driver, 'wheel-turns', grid)
    height = driver.script("return arguments[0].querySelector('[role=row]').getBoundingClientRect().height", grid)
    top, rest = 0, 0.0
    for rows in (3, 5, -20):
        driver.script('window.__wheels.length = 0')
        try:
            driver.wheel(grid, round(rows * height))
        except Exception as error:  # a driver without wheel actions
            page.not_here(driver, 'the mouse wheel (%s)' % (str(error).splitlines() or [repr(error)])[0])
            return
        # A turn may reach the page as a few events; a driver may drop
        # some of them, and what came by then is what the page turned by.
        turns = page.wait_until(lambda: driver.script('return window.__wheels'),
                                lambda seen: abs(sum(seen) - rows) < 0.5, timeout=1)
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
        seen = expect_view(driver, lambda s: top_of(pair, s) == top and s['sides'][0] != [] and
                           s['status'] == pair.status(0),
                           lambda s: where + ': the wheel turned by %s rows shows rows from %d, not %d (status %r)'
                           % (turns, top_of(pair, s), top, s['status']), timeout=3)
        n = pair.block_at(0)
        if seen is not None:
            check_screen(pair, seen, top, where + ': after the wheel', pair.blocks[n][0] if n is not None else -1, 0)


def nothing_shown(driver, where):
    """No byte of any file on screen, in either grid."""
    seen = state(driver)
    return page.check(seen['sides'] == [[], []], where + ': the byte view still shows %s'
                      % [[row['address'][0] for row in side] for side in seen['sides']])


def pairs():
    write = fixtures.write
    body = fixtures.pattern(700, 11)
    changed = bytearray(body)
    # Runs of one difference, a difference that changes, the last byte.
    for at, delta in ((0, 1), (1, 1), (40, 5), (47, 5), (300, -7), (301, 9), (512, 1), (699, 1)):
        changed[at] = (changed[at] + delta) % 256
    # Runs across the view's reads of 512 bytes and the blocks' intervals
    # of 4096, single bytes and runs that share one difference (one row of
    # the report for many blocks), and a run that reaches the tail.
    long_body = fixtures.pattern(9000, 13)
    runs = bytearray(long_body)
    for start, end in ((500, 530), (1000, 1001), (1020, 1022), (4090, 4100), (8190, 8200), (8990, 9000)):
        for at in range(start, end):
            runs[at] = (runs[at] + 1) % 256
    files = {
        'plain1': write('bytes/plain1.bin', body),
        'plain2': write('bytes/plain2.bin', bytes(changed)),
        'longer': write('bytes/longer.bin', body + b'a tail of 37 bytes, past the other..'),
        'small': write('bytes/small.exe', fixtures.header(paragraphs=2, pages=2, last_page=20) + bytes(4) + body[:500]),
        'large': write('bytes/large.exe', fixtures.header(paragraphs=4, pages=2, last_page=52, cs=1) + bytes(36) +
                       bytes(changed[:530])),
        'cut': write('bytes/cut.exe', b'MZ' + bytes(7)),
        'runs1': write('bytes/runs1.bin', long_body),
        'runs2': write('bytes/runs2.bin', bytes(runs) + b'past the end'),
    }
    table = [
        ('headers of two sizes', 'small', 'large', '', 0),
        ('no header', 'plain1', 'plain2', '', 0x100),
        ('-H, the addresses wrapping', 'plain1', 'plain2', '-H-100', 0xFFFFFF00),
        ('a longer second file', 'plain2', 'longer', '-H0', 0),
        ('a longer first file', 'longer', 'plain2', '', 0x100),
        ('a header longer than its file', 'cut', 'plain2', '', 0x100),
        ('runs over reads and intervals, sharing one difference', 'runs1', 'runs2', '', 0x100),
    ]
    return [(what, Pair([files[a], files[b]], options, origin)) for what, a, b, options, origin in table]


def check_byte_view(driver, url, where, every_pair=True):
    """The table of pairs, or (every_pair false) the one with -H alone,
    whose addresses wrap: the view reads its files in the page, from disk
    and served alike. The pairs run one after another in one page, the
    longer before the shorter, so that a row left from an earlier pair
    shows."""
    e = driver.engine + ': the byte view (%s)' % where
    page.open_page(driver, url)
    page.call(driver, 'blob-reads')
    table = pairs()
    for what, pair in table if every_pair else table[2:3]:
        here = e + ', ' + what
        seen = page.run_pair(driver, pair, here)
        driver.script('window.__reads.length = 0')
        if seen is None or not check_start(pair, seen, here):
            continue
        check_next_previous(driver, pair, here)
        check_rows(driver, pair, here)
        # Every screen and every block read in slices, never a file whole.
        reads = driver.script('return window.__reads')
        page.check(max(reads or [0]) <= INTERVAL, here + ': the view read %d bytes at once, more than an interval of '
                   'the blocks' % max(reads))
    wrapped = table[2][1]
    check_start(wrapped, page.run_pair(driver, wrapped, e), e + ', ' + table[2][0] + ' after a longer pair')
    check_go_to(driver, wrapped, e + ', ' + table[2][0])
    check_links(driver, wrapped, e + ', ' + table[2][0])
    check_wheel(driver, wrapped, e + ', ' + table[2][0])


def check_byte_view_keyboard(driver, url, f):
    pair = Pair([f['PROG.EXE'], f['PROG2.EXE']], '', 0)
    check_keyboard(driver, url, pair, driver.engine + ': the byte view by keyboard')


def check_cleared(driver, url, f, big):
    """Nothing of a good run stays on screen after a run that ends with
    status 1, a choice the page refuses, Run with no file, and a
    cancelled run; a shorter pair after a longer one shows its own rows."""
    e = driver.engine + ': the byte view after another run'
    page.open_page(driver, url)
    longer = Pair([f['wide1'], f['wide2']], '', 0x100)
    shorter = Pair([f['old'], f['new']], '', 0x100)
    for what, after in (
            ('a run that ends with status 1', lambda: page.run_case(driver, dict(longer.case(), options='-X'))),
            ('a file deleted before Run', lambda: page.run_with_file_gone(driver, 'First file', 'bytes/gone.bin')),
            ('Run with no file chosen', lambda: empty_run(driver, url)),
            ('a cancelled run', lambda: cancelled_run(driver, big))):
        if page.run_pair(driver, longer, e) is None:
            return
        end = after()
        if nothing_shown(driver, e + ', ' + what + ' (%r)' % end):
            page.check(page.shown_count(driver, 'Report') == 0 or 'Done: exit status 1.' in end,
                       e + ', ' + what + ': the last report still stands')
    if page.run_pair(driver, longer, e) is not None:
        check_start(shorter, page.run_pair(driver, shorter, e + ', a shorter pair'), e + ', a shorter pair after a longer')


def empty_run(driver, url):
    driver.script("for (const input of document.querySelectorAll('#panel-compare input[type=file]')) input.value = ''")
    page.clear_message(driver)
    page.control(driver, 'Run').click()
    return page.wait_for_end(driver)


def cancelled_run(driver, big):
    page.pick(driver, 'First file', big[0])
    page.pick(driver, 'Second file', big[1])
    page.clear_message(driver)
    page.control(driver, 'Run').click()
    page.control(driver, 'Cancel').click()
    return page.wait_for_end(driver)


# ---- a report longer than its view keeps -------------------------------------

def long_report_pair():
    """3 MiB of 00h against bytes (i % 255) + 1: every byte differs, by
    another difference than the byte before, so one block of 3 Mi rows."""
    size = 3 << 20
    paths = [fixtures.write('long/zeros.bin', bytes(size)),
             fixtures.write('long/counting.bin', bytes((i % 255) + 1 for i in range(size)))]
    return Pair(paths, '', 0x100)


def check_long_report(driver, url, pair):
    """Go to address near the end, End, a report row chosen there, Next and
    Previous at the end: the block, the status and the report's row lit,
    however far past the part of the report the page showed first."""
    e = driver.engine + ': a report of %d rows' % len(pair.rows)
    page.open_page(driver, url)
    if page.run_pair(driver, pair, e) is None:
        return
    for offset, how in ((0x2FFFF0, 'Go to address 2FFFF0h'), (pair.length - 1, 'End')):
        if how == 'End':
            driver.script('arguments[0].focus()', page.call(driver, 'region-grid', 'File1 bytes'))
            driver.press('End')
        else:
            page.go_to(driver, '%X' % (pair.origin + offset))
        seen = at_cursor(driver, pair, offset, e + ': ' + how)
        line = pair.rows[pair.row_covering(offset)][0]
        page.check(lit(seen, pair, line), e + ': %s lit the report\'s lines %s, not row %d'
                   % (how, seen and seen['lines'], line))
        shown = driver.script('return arguments[0].innerText', page.control(driver, 'Report'))
        page.check('%Xh' % (pair.origin + offset) in shown, e + ': after %s the report does not show the row' % how)
    report = page.control(driver, 'Report')
    driver.script('arguments[0].focus()', report)
    driver.press('ArrowUp')
    at_cursor(driver, pair, pair.length - 2, e + ': the report\'s row before the last chosen')
    page.control(driver, 'Next difference').click()
    expect_status(driver, 'No difference after this one.', e + ': Next at the end', timeout=5)
    page.control(driver, 'Previous difference').click()
    check_block(driver, pair, 0, e + ': Previous difference at the end')


# ---- two files of 3.9 GiB --------------------------------------------------

BIG = (39 << 30) // 10 // ROW * ROW
PLANTED = 101


def check_huge_jumps(driver, url):
    """check_big_jumps on two sparse files of BIG bytes, the second with a
    byte changed at PLANTED places spread over all of it, each a row of
    its own (the difference alternating between +1 and +2), from disk."""
    places = [n * (BIG // PLANTED) + n % ROW for n in range(PLANTED)]
    paths = fixtures.planted_pair([os.path.join(page.WORK, 'files', name) for name in ('huge1.bin', 'huge2.bin')],
                                  BIG, places, lambda n: 1 + n % 2)
    try:
        check_big_jumps(driver, url, paths, places, 'file://')
    finally:
        for path in paths:
            os.remove(path)


def check_big_jumps(driver, url, paths, places, where):
    """A hundred jumps forward through the blocks of two 3.9 GiB files and
    a hundred back: each shows the planted bytes, the page reads nothing
    but slices of a block's interval or of a few rows, and the browser's
    memory does not grow with the files; a screen seen again reads nothing."""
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
    expect_view(driver, lambda s: s['status'].startswith('%d blocks differ' % PLANTED),
                lambda s: e + ': the status after the run says %r' % s['status'])
    page.call(driver, 'blob-reads')
    memory = [page.resident_kib(driver)]
    jumps = []
    # Back past the first block the view stays where it is and says so.
    for button, order, last in (('Next difference', list(range(100)), '%08Xh:' % (0x100 + places[99])),
                                ('Previous difference', list(range(98, -1, -1)) + [0], 'No difference before this one.')):
        shown = page.call_async(driver, 'jumps', button, [places[n] for n in order], 0x100, timeout=600)
        expect_view(driver, lambda s: s['status'].startswith(last),
                    lambda s: e + ': after the jumps by %s the status says %r, not %r' % (button, s['status'], last))
        memory.append(page.resident_kib(driver))
        for n, (ms, found, _, _) in zip(order, shown + [(None, None, None, None)]):
            want = [[places[n], '%02X' % (0x41 + k * (1 + n % 2))] for k in range(2)]
            if not page.check(found == want, e + ': %s to block %d showed %s, not %s (%s)'
                              % (button, n, found, want, state(driver)['status'])):
                return
        jumps += [ms for ms, _, _, _ in shown]
    reads = driver.script('return window.__reads')
    times = sorted(jumps)
    print('web: %s: tresk ran in %.0f s; %d jumps, median %.0f ms, worst %.0f ms; %d reads, %d bytes in all; '
          'the browser\'s processes %.0f MiB before, %+.0f MiB over the jumps forward, %+.0f MiB back'
          % (e, ran, len(times), times[len(times) // 2], times[-1], len(reads), sum(reads), memory[0] / 1024,
             (memory[1] - memory[0]) / 1024, (memory[2] - memory[1]) / 1024))
    # Each jump reads its screen (two blocks of rows a file at most) and
    # the interval where its block lies, from both files.
    page.check(reads and max(reads) <= INTERVAL and sum(reads) <= len(times) * 2 * 4 * INTERVAL,
               e + ': the jumps read %d slices, up to %d bytes, %d in all: not a few rows and an interval each'
               % (len(reads), max(reads or [0]), sum(reads)))
    # The same screen again: every byte of it kept, nothing read.
    driver.script('window.__reads.length = 0')
    grid = page.call(driver, 'region-grid', 'File1 bytes')
    driver.script('arguments[0].focus()', grid)
    for key, offset in (('ArrowRight', places[0] + 1), ('ArrowLeft', places[0])):
        driver.press(key)
        expect_view(driver, lambda s: s['status'].startswith('%08Xh:' % (0x100 + offset)),
                    lambda s: e + ': %s says %r' % (key, s['status']))
    page.check(driver.script('return window.__reads') == [], e + ': a screen seen again read %s'
               % driver.script('return window.__reads'))
    # The engines' heaps grow by up to 100 MiB over the first jumps after
    # the run (Chromium's renderer), or shrink as the run's windows are
    # collected (WebKit), and then stay; a jump that read its rows from
    # the file's start, or a file read whole, adds GiB.
    page.check(max(memory) - memory[0] < 192 * 1024, e + ': the browser grew by %.0f MiB over the jumps forward '
               'and %.0f MiB more over those back' % ((memory[1] - memory[0]) / 1024, (memory[2] - memory[1]) / 1024))
