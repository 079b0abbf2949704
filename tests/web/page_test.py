#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Drives the browser page (build-web/site/) as a user does, through its
labelled controls, in each of the three engines (tests/web/browsers.py:
Chromium, Firefox, WebKit), from file:// and from a local server, and
checks it against the native programs on the same files:

  - a table of cases of both programs: the report (every byte), the exit
    status, and the command line, pasted into a shell in a folder that
    holds the files under the names the page mounts and run natively;
  - the pictures: one mark per tresk row at the row's place, and vondle's
    layout, ticks, entry point and stack against the header's bytes as
    read here and against vondle's own report;
  - the Header tool's bytes, each named field by field against vondle's
    report and linked both ways with it (tests/web/header_bytes_test.py);
  - runs by keyboard alone, Save's file, Copy, Cancel on a big pair (the
    worker gone after it), the bad inputs (a dropped folder, no file, a
    file gone before Run), progress and memory while a big pair runs (in
    a browser of its own, from a fresh page), no console error and no
    request outside the page's own files; narrow and zoomed layouts
    without sideways scrolling; an accessibility audit (axe-core) of the
    page's states; in Chromium, tresk on pairs equal but for one byte at
    the ends of its scan's stretches; and the page's disassembler
    decoding in each engine.

What a driver cannot do is said in the output ("not in ENGINE: ...").

  page_test.py SITE NATIVE_TREE WORK NODE_MODULES ENGINES [SCREENSHOT]

ENGINES: a comma-separated list of chromium, firefox, webkit.
DRAVELIN_WEB_CHECKS=words,... runs only the checks whose names hold one of
the words ("cases" the table of cases, "narrow", "accessibility"), for
working on one of them.
"""
import http.server
import json
import os
import re
import socketserver
import struct
import subprocess
import sys
import threading
import time
import traceback

import browsers
import byte_view_test
import header_bytes_test
import kinds_test
import page_driver as page
from page_driver import (call, call_async, check, clear_message, control, header, message, native_run,
                         not_here, open_page, pattern, pick, probe, report_rows, report_text, run_case, sample,
                         shell_run, shown_count, skipped, tab_to, view_text, wait_for_end, write)

SITE, NATIVE, WORK, NODE_MODULES = (os.path.abspath(a) for a in sys.argv[1:5])
page.configure(SITE, NATIVE, WORK, NODE_MODULES)
ENGINES = sys.argv[5].split(',')
SCREENSHOT = os.path.abspath(sys.argv[6]) if len(sys.argv) > 6 else None
ONLY = [word for word in os.environ.get('DRAVELIN_WEB_CHECKS', '').split(',') if word]
failures = page.failures


def chosen(what):
    return not ONLY or any(word in what for word in ONLY)


# ---- fixtures -------------------------------------------------------------

def make_fixtures():
    f = {}
    for name in ('PROG.EXE', 'PROG2.EXE'):
        f[name] = write(name, sample(name))
    body = pattern(3000)
    f['same1'] = write('same1.bin', body)
    f['same2'] = write('same2.bin', body)
    f['old'] = write('old.com', b'HELLO, WORLD\r\n')
    f['new'] = write('new.com', b'HELLO, WORLE\r\n!')
    changed = bytearray(body)
    for at, delta in ((5, 1), (6, 1), (900, -40), (901, 200), (2999, -3)):
        changed[at] = (changed[at] + delta) % 256
    f['changed'] = write('changed.bin', bytes(changed))
    f['longer'] = write('longer.bin', body + b'tail bytes')
    f['empty'] = write('empty.bin', b'')
    f['notexe'] = write('notexe.bin', b'ZM' + bytes(40))
    f['cut'] = write('cut.exe', b'MZ' + bytes([1, 2, 3, 4, 5, 6, 7]))
    # 7FFFh entries from 1Ch: the table runs far past the end of the file.
    f['many'] = write('many.exe', header(relocations=0x7FFF, pages=1, last_page=100) + pattern(72))
    f['negative'] = write('neg.exe', header(relocations=0x8000) + bytes(40))
    f['packed'] = write('packed.exe', header(cs=0x10, ip=4, ss=0x20, sp=0x100, pages=2, last_page=0x40)
                        + bytes(32 - 28) + pattern(512 + 0x40 - 32))
    # The header sizes a 600-byte file; this one has 200 bytes more.
    f['appended'] = write('Appended.Bin', header(pages=2, last_page=600 - 512, paragraphs=4,
                                                 relocations=3, table=0x1E, cs=1, ip=2, ss=3, sp=4)
                          + b'\0\0' + struct.pack('<6H', 1, 0, 0x10, 1, 0x20, 2)
                          + pattern(800 - 42))
    # And this one is 1000 bytes short of what the header says.
    f['short'] = write('short.exe', header(pages=4, last_page=0, paragraphs=2, ip=0x30) + pattern(2048 - 1000 - 28))
    f['cafe'] = write('café.exe', sample('PROG.EXE'))
    # Names as a user gives them, shown in the report as typed.
    f['utf1'] = write('prög %s.EXE', sample('PROG.EXE'))
    f['utf2'] = write('ünï.exe', sample('PROG2.EXE'))
    f['euro'] = write('prix€.exe', sample('PROG.EXE'))
    # Two files of one name in two folders: each is to be read, not the
    # first twice.
    f['twin1'] = write('a/twin.exe', sample('PROG.EXE'))
    f['twin2'] = write('b/twin.exe', sample('PROG2.EXE'))
    f['hidden'] = write('.prog', sample('PROG2.EXE'))
    # A report of over 100,000 rows: every pair differs, by +1 and -1 in turn.
    rows = 100001
    f['wide1'] = write('wide1.bin', bytes(range(0, 256, 2)) * (rows // 128 + 1))
    f['wide2'] = write('wide2.bin', bytes((b + (1 if i % 2 == 0 else -1)) % 256
                                          for i, b in enumerate(open(f['wide1'], 'rb').read())))
    return f


# ---- the native programs --------------------------------------------------

# ---- the browser ----------------------------------------------------------

# Watches what a driver may not report, from inside the page, installed
# after each load: console errors and warnings, uncaught errors, requests
# the page's policy refused; each worker's messages and its end; every
# value the progress bars take; the Blobs Save hands the browser; the
# text given to the clipboard.




# ---- the pictures, from the files' bytes read here ------------------------





def name_starts(element, start):
    """Whether element's accessible name begins with start (true where
    the driver gives no names)."""
    name = element.name()
    return name is None or name.startswith(start)


def pixels(driver, canvas, points):
    """The colour (r, g, b, alpha) drawn at each point, in CSS pixels."""
    return [tuple(p) for p in call(driver, 'canvas-pixels', canvas, points)]


def check_difference_map(driver, case, output, where):
    canvas = driver.script("return document.querySelector('[role=tabpanel]:not([hidden]) canvas')")
    data = lambda name: canvas.attribute('data-' + name)
    contents = [open(p, 'rb').read() for p in case['files']]
    headers = [skipped(c) for c in contents]
    compared = [max(0, len(c) - h) for c, h in zip(contents, headers)]
    # A header longer than its file: the strip shows the file, all skipped.
    headers = [min(h, len(c)) for c, h in zip(contents, headers)]
    start, end = -max(headers), max(compared + [1])
    check([float(v) for v in data('domain').split()] == [start, end], where + ': the strips\' range')
    strips = json.loads(data('strips'))
    for n in range(2):
        check(strips[n]['header'] == [-headers[n], 0] and strips[n]['compared'] == [0, compared[n]],
              where + ': File%d\'s strip' % (n + 1))
        longer = compared[n] > compared[1 - n]
        check((strips[n]['tail'] == [compared[1 - n], compared[n]]) if longer else strips[n]['tail'] is None,
              where + ': File%d\'s tail' % (n + 1))
    rows = report_rows(output)
    marks = [m.split('@') for m in data('marks').split()] if rows else []
    if not check(len(marks) == len(rows), where + ': %d marks for %d rows' % (len(marks), len(rows))):
        return
    colours = {}
    for (line, address, b1, b2), (mark_address, x, colour) in zip(rows, marks):
        if not check(mark_address == '%Xh' % address, where + ': the mark of row %Xh named %s' % (address, mark_address)):
            return
        colours.setdefault(colour, set()).add((b2 - b1) > 0)
    check(all(len(signs) == 1 for signs in colours.values()),
          where + ': one colour for raised and lowered bytes')
    check(name_starts(canvas, 'Difference map: %d row' % len(rows)), where + ': the map\'s name %r' % canvas.name())
    if len(rows) < 1000:
        indexes = [(address - case['origin']) % 2 ** 32 for _, address, _, _ in rows]
        check_map_pixels(driver, canvas, headers, compared, indexes, where)
        if rows:
            check_pointing(driver, canvas, rows, marks, output, where)


def check_map_pixels(driver, canvas, headers, compared, indexes, where):
    """The strips and marks found by their pixels alone: a strip is a band
    of rows whose rightmost shape keeps its ends, File1's the first, File2's
    the last; the lane is the middle row between them. The two strips'
    outer ends set the scale, on which each file's skipped header, its
    compared range and its tail past the other's end must lie, and each
    row's mark at its place (tresk's address less the origin), covering
    its byte, with no mark where no row is."""
    ratio, image = call(driver, 'canvas-image', canvas)
    near = 2 * ratio
    ends = [(groups[-1][0][1], groups[-1][-1][2]) if groups else None
            for groups in (segments(runs) for runs in image)]
    bands, top = [], 0
    for y in range(1, len(ends) + 1):
        if y == len(ends) or ends[y] is None or ends[top] is None or \
                max(abs(a - b) for a, b in zip(ends[y], ends[top])) > 1:
            if y - top >= 12 * ratio and ends[top] is not None:
                bands.append((top, y))
            top = y
    if not check(len(bands) >= 2, where + ': %d strips found by their pixels' % len(bands)):
        return
    strips = [bands[0], bands[-1]]
    middles = [segments(image[(a + b) // 2])[-1] for a, b in strips]
    left, right = min(m[0][1] for m in middles), max(m[-1][2] for m in middles)
    start, end = -max(headers), max(compared + [1])
    x = lambda at: left + (at - start) * (right - left) / (end - start)
    shorter = min(compared)
    for n, group in enumerate(middles):
        changes = [run[1] for run in group[1:]]
        wanted = [('start', -headers[n], [group[0][1]]), ('end', compared[n], [group[-1][2]])]
        if headers[n] and compared[n]:
            wanted.append(('header\'s end', 0, changes))
        if compared[n] > shorter > 0:
            wanted.append(('tail', shorter, changes))
        for what, at, found in wanted:
            check(any(abs(x(at) - f) <= near for f in found),
                  where + ': File%d\'s strip: its %s at x %.0f, drawn at %s (strip %d..%d)'
                  % (n + 1, what, x(at), found, group[0][1], group[-1][2]))
    # A mark a pixel wide falls between pixels: there any alpha counts.
    lane = segments(call(driver, 'canvas-image', canvas, 1)[1][(strips[0][1] + strips[1][0]) // 2])
    byte = max(ratio, (right - left) / (end - start))
    spans = [(x(at), x(at) + byte) for at in indexes]
    for a, b in spans:
        if not check(any(g[0][1] - near <= a and b <= g[-1][2] + near for g in lane),
                     where + ': no mark drawn at x %.0f..%.0f (marks at %s)'
                     % (a, b, [(g[0][1], g[-1][2]) for g in lane])):
            return
    for g in lane:
        inside = [(a, b) for a, b in spans if g[0][1] - near <= a and b <= g[-1][2] + near]
        check(inside and abs(min(a for a, _ in inside) - g[0][1]) <= near and
              abs(max(b for _, b in inside) - g[-1][2]) <= near,
              where + ': a mark at x %d..%d where no row is' % (g[0][1], g[-1][2]))


def check_pointing(driver, canvas, rows, marks, output, where):
    """Pointing at the last mark shows its row; a click scrolls the report
    to it; a row chosen in the report lights its mark."""
    lines = output.split(b'\n')
    size = canvas.size()
    # The last mark clear of the page's right edge, where WebKitGTK under
    # its driver drops a click (about the last 20 px of the window).
    last = max([n for n, mark in enumerate(marks) if float(mark[1]) < size['width'] - 40] or [len(marks) - 1])
    line, address = rows[last][0], rows[last][1]
    x = float(marks[last][1])
    driver.point(canvas, x + 0.5, 6 + 18 + 13)
    tip = driver.script("return document.querySelector('[role=tabpanel]:not([hidden]) .tooltip')")
    check(tip.shown() and tip.text() == view_text(lines[line]),
          where + ': pointing at the mark of %Xh shows %r' % (address, tip.text()))
    driver.point(canvas, x + 0.5, 6 + 18 + 13, click=True)
    report = control(driver, 'Report')
    check(report.attribute('data-chosen-line') == str(line), where + ': the mark chose its row')
    visible = call(driver, 'report-line-visible', report, line)
    check(visible, where + ': the report scrolled to the chosen row')
    # Away from every mark, pointing shows nothing and a click chooses nothing.
    empty = next(x for x in range(int(size['width'] - 40), 0, -1) if all(abs(x - float(m[1])) > 8 for m in marks))
    driver.point(canvas, empty, 6 + 18 + 13, click=True)
    check(not tip.shown() and canvas.attribute('data-chosen') == '%Xh' % address,
          where + ': a click away from the marks changes nothing')
    # The first row, chosen in the report by keyboard, lights its mark.
    driver.script('arguments[0].focus()', report)
    driver.press(*['ArrowUp'] * (line - rows[0][0]))
    check(canvas.attribute('data-chosen') == '%Xh' % rows[0][1],
          where + ': the row chosen in the report lit mark %r' % canvas.attribute('data-chosen'))


def check_layout(driver, case, where):
    canvas = driver.script("return document.querySelector('[role=tabpanel]:not([hidden]) canvas')")
    data = open(case['files'][0], 'rb').read()
    word = lambda at: struct.unpack('<H', (data[at:at + 2] + b'\xff\xff')[:2])[0]
    last_page, pages, count, paragraphs = word(2), word(4), word(6), word(8)
    ss, sp, ip, cs, table = word(14), word(16), word(20), word(22), word(24)
    size = 16 * paragraphs
    sized_end = pages * 512 if last_page == 0 else (pages - 1) * 512 + last_page
    image_end = max(sized_end, size)
    entries = count if count < 0x8000 else 0
    parts = {
        'file': [0, len(data)], 'fixed': [0, 28], 'header': [0, size],
        'table': [table, table + 4 * entries] if entries else None,
        'image': [size, image_end],
        'appended': [image_end, len(data)] if len(data) > image_end else None,
        'missing': [len(data), image_end] if image_end > len(data) else None,
    }
    check(json.loads(canvas.attribute('data-parts')) == parts,
          where + ': layout %s, expected %s' % (canvas.attribute('data-parts'), parts))
    check(canvas.attribute('data-entry') == str(size + cs * 16 + ip), where + ': the entry point')
    check(canvas.attribute('data-stack') == str(size + ss * 16 + sp), where + ': the stack')
    ticks = [size + word(table + 4 * n + 2) * 16 + word(table + 4 * n) for n in range(entries)]
    check(canvas.attribute('data-ticks') == ' '.join(map(str, ticks)), where + ': the relocation ticks')
    check(canvas.attribute('data-packed') == str(count == 0 and cs != 0).lower(), where + ': the packed warning')
    cut = len(data) < 28
    fields = ['signature', 'lastPageBytes', 'pageCount', 'relocationCount', 'headerParagraphs',
              'minExtraParagraphs', 'maxExtraParagraphs', 'initialSs', 'initialSp', 'checksum',
              'initialIp', 'initialCs', 'relocationTableOffset', 'overlayNumber']
    damaged = ['past-end:' + name for n, name in enumerate(fields) if n > 0 and 2 * n + 2 > len(data)]
    damaged += [key for key, present in (
        ('negative-count', count >= 0x8000),
        ('table-past-end', entries and table + 4 * entries > len(data)),
        ('table-in-fixed-part', entries and table < 28),
        ('table-outside-header', not cut and entries and table + 4 * entries > size),
        ('header-past-end', not cut and size > len(data)),
        ('image-before-header', not cut and sized_end < size)) if present]
    check(canvas.attribute('data-damaged') == ' '.join(damaged),
          where + ': damaged fields %r, expected %r' % (canvas.attribute('data-damaged'), damaged))
    check(name_starts(canvas, 'File layout: Header: '), where + ': the picture\'s name')
    check_layout_by_report(driver, canvas, case, len(data), where)

    # What is drawn where: each part of the file in a colour of its own,
    # nothing where the file is missing, a tick at each entry.
    g = json.loads(canvas.attribute('data-geometry'))
    x = lambda at: g['left'] + at * g['width'] / g['fileEnd']
    probes, names = [], []
    for name, part in (('header', [0, min(size, len(data))]), ('image', [size, min(image_end, len(data))]),
                       ('appended', parts['appended']), ('missing', parts['missing'])):
        if part and x(part[1]) - x(part[0]) >= 6:
            probes.append(((x(part[0]) + x(part[1])) / 2, g['fileTop'] + g['bar'] / 2))
            names.append(name)
    hx = lambda at: g['left'] + at * g['width'] / g['headerEnd']
    probes.append((hx(14), g['headerTop'] + g['bar'] / 2))
    names.append('fixed part')
    if parts['table'] and hx(parts['table'][1]) - hx(parts['table'][0]) >= 4:
        probes.append(((hx(parts['table'][0]) + hx(parts['table'][1])) / 2, g['headerTop'] + g['bar'] / 2))
        names.append('table')
    colours = dict(zip(names, pixels(driver, canvas, probes)))
    drawn = [colour for name, colour in colours.items() if name != 'missing']
    check(all(colour[3] == 255 for colour in drawn) and len(set(drawn)) == len(drawn),
          where + ': the parts drawn in colours of their own: %s' % colours)
    if 'missing' in colours:
        check(colours['missing'][3] == 0, where + ': nothing drawn where the file is missing')
    for tick in ticks[:50]:
        here = pixels(driver, canvas, [(x(tick), g['tickTop'] + 8), (x(tick) + 1, g['tickTop'] + 8)])
        if not check(max(p[3] for p in here) > 0, where + ': the tick at %X' % tick):
            break




def segments(runs):
    """The runs that touch (2 px or less apart), in groups."""
    groups = []
    for run in runs:
        if groups and run[1] - groups[-1][-1][2] <= 2:
            groups[-1].append(run)
        else:
            groups.append([run])
    return groups


def check_header_bar(driver, canvas, size, edges, where):
    """The header drawn to scale, found by its pixels alone: the bar is the
    row of the picture's longest run of one colour, with the runs that
    touch it; where its colours change, 2 px either way, lie the fixed
    part's end and the relocation table's ends, as vondle reports them,
    at their place between the bar's ends."""
    ratio, rows = call(driver, 'canvas-image', canvas)

    y = max(range(len(rows)), key=lambda n: max([run[2] - run[1] for run in rows[n]] or [0]))
    longest = max(rows[y], key=lambda run: run[2] - run[1])
    bar = next(group for group in segments(rows[y]) if longest in group)
    left, right = bar[0][1], bar[-1][2]
    # Every row of the bar, which a part may fill only in part.
    changes = set()
    for runs in rows:
        for group in segments(runs):
            if abs(group[0][1] - left) <= 1 and abs(group[-1][2] - right) <= 1:
                changes.update([run[1] for run in group[1:]] + [run[2] for run in group[:-1]])
    for edge in edges:
        x = left + edge * (right - left) / size
        check(any(abs(x - change) <= 2 * ratio for change in changes),
              where + ': no change of colour in the header\'s bar at byte %d (x %.0f of %d..%d, changes at %s)'
              % (edge, x, left, right, sorted(changes)))


def report_field(output, name):
    m = re.search(rb'^' + re.escape(name.encode()) + rb' += (.*)$', output, re.M)
    return m.group(1).decode('latin-1') if m else None


def check_layout_by_report(driver, canvas, case, length, where):
    """The layout against what vondle itself says of the file (one of its
    28 bytes at least): the header's size, the file's size, the relocation
    table and entries, CS:IP and SS:SP as places in the file."""
    output = subprocess.run([os.path.join(NATIVE, 'vondle'), case['files'][0]], stdout=subprocess.PIPE).stdout
    fields = {name: report_field(output, name) for name in (
        'Size of header', 'Program size', 'Number of relocation items', 'First Relocation Address', 'CS:IP', 'SS:SP')}
    if None in fields.values() or length < 28:
        return
    size = int(fields['Size of header'].rstrip('h'), 16)
    count = int(fields['Number of relocation items'])
    table = int(fields['First Relocation Address'].rstrip('h'), 16)
    linear = lambda text: int(text.split(' - ')[1].rstrip('h'), 16)
    parts = json.loads(canvas.attribute('data-parts'))
    check(parts['header'] == [0, size] and parts['image'][0] == size and
          parts['file'] == [0, int(fields['Program size'].split(' - ')[1].rstrip('d'))],
          where + ': the header and file against vondle\'s report: %s' % parts)
    check(parts['table'] == ([table, table + 4 * count] if 0 < count < 0x8000 else None),
          where + ': the relocation table against vondle\'s report: %s' % parts['table'])
    check(canvas.attribute('data-entry') == str(size + linear(fields['CS:IP'])) and
          canvas.attribute('data-stack') == str(size + linear(fields['SS:SP'])),
          where + ': the entry point and stack against vondle\'s CS:IP and SS:SP')
    if size >= 28 and (not 0 < count < 0x8000 or table + 4 * count <= size):
        check_header_bar(driver, canvas, size, [28] + ([table, table + 4 * count] if 0 < count < 0x8000 else []),
                         where)
    listed = re.findall(rb'^\t+\d+ +: [0-9A-F]{4}:[0-9A-F]{4} - ([0-9A-F]+)h$', output, re.M)
    if 0 < count < 0x8000 and len(listed) == count:
        check(canvas.attribute('data-ticks') == ' '.join(str(size + int(at, 16)) for at in listed),
              where + ': the ticks at the entries vondle lists')


# ---- the cases --------------------------------------------------------------

def cases(f):
    t = lambda a, b, options='', origin=0x100: {'program': 'tresk', 'files': [f[a], f[b]],
                                                  'options': options, 'origin': origin}
    v = lambda a, leave_out=False: {'program': 'vondle', 'files': [f[a]], 'leave_out': leave_out}
    return [
        t('PROG.EXE', 'PROG2.EXE', origin=0),
        t('same1', 'same2'),
        t('old', 'new'),
        t('same1', 'changed'),
        t('changed', 'longer'),
        t('longer', 'same1'),
        t('empty', 'old'),
        t('old', 'empty'),
        t('notexe', 'PROG.EXE', origin=0),
        t('PROG.EXE', 'notexe'),
        t('cut', 'same1'),
        t('same1', 'many', origin=0),
        t('PROG.EXE', 'PROG.EXE', origin=0),
        t('twin1', 'twin2', origin=0),
        t('utf1', 'utf2', origin=0),
        t('PROG.EXE', 'PROG2.EXE', '-H100', origin=0x100),
        t('same1', 'changed', '-h100', origin=0x100),
        t('same1', 'changed', '-H-100', origin=0xFFFFFF00),
        t('same1', 'changed', '-X'),
        t('same1', 'changed', 'H100'),
        t('same1', 'changed', '-H10  -H20', origin=0x10),
        t('same1', 'changed', '-H1 -H2 -H3'),
        t('wide1', 'wide2'),
        v('PROG.EXE'),
        v('PROG.EXE', True),
        v('cafe'),
        v('euro'),
        v('utf2'),
        v('hidden'),
        v('cut'),
        v('notexe'),
        v('empty'),
        v('many'),
        v('many', True),
        v('negative'),
        v('packed'),
        v('appended'),
        v('short'),
    ]


def check_case(driver, case, n, native, label):
    output, status, args = native
    end = run_case(driver, case)
    if not check(end.startswith('Done'), label + ': the run ended with %r' % end):
        return
    got = report_text(driver)
    check(got == view_text(output), label + ': the report differs from the native one (%d characters, native %d)'
          % (len(got), len(view_text(output))))
    shown_status = control(driver, 'Exit status').text()
    check(shown_status == str(status), label + ': exit status %s' % shown_status)
    # The command line pasted into a shell where the files are.
    command = control(driver, 'Command line').attribute('value')
    check(shell_run(command, n) == (output, status), label + ': in a shell %r does otherwise' % command)
    if status == 0:
        if case['program'] == 'tresk':
            check_difference_map(driver, case, output, label)
        else:
            check_layout(driver, case, label)


def check_scan_places(driver, url):
    """The page's tresk on a few pairs of 300 bytes equal but for one, at
    the first byte, the last, and the last of each of the scan's 128-byte
    stretches (which start after the first), against the native one:
    tests/web/scan_offsets_test.py tries every place under node."""
    open_page(driver, url)
    base = pattern(300, 11)
    for at in (0, 128, 256, 299):
        changed = bytearray(base)
        changed[at] ^= 0x40
        case = {'program': 'tresk', 'files': [write('scan/a.bin', base), write('scan/b%d.bin' % at, bytes(changed))],
                'options': ''}
        output, status, args = native_run(case, 'scan-%d' % at)
        end = run_case(driver, case)
        check(end.startswith('Done') and report_text(driver) == view_text(output),
              '%s: tresk %s: not the native report (%r)' % (driver.engine, ' '.join(args), end))


def check_disassembler(driver, where):
    """The page's disassembler, its module instantiated under the page's
    policy in this engine, on a relative call and a far jump."""
    texts = call_async(driver, 'decoded-texts', [0xE8, 0xFD, 0xFF, 0xEA, 0x78, 0x56, 0x34, 0x12], 0x100, timeout=60)
    check(texts == ['call 100h', 'jmp far 1234h:5678h'],
          '%s: %s: the disassembler in the page gives %r' % (driver.engine, where, texts))


def run_table(driver, table, natives, where):
    """Runs every case; the number of cases that held."""
    held = 0
    for n, case in enumerate(table):
        label = '%s: %s %s (%s)' % (driver.engine, case['program'], ' '.join(natives[n][2]), where)
        before = len(failures)
        try:
            check_case(driver, case, n, natives[n], label)
        except Exception as error:  # a control missing, a driver refusing
            check(False, label + ': %s' % (str(error).splitlines() or [repr(error)])[0])
        held += len(failures) == before
    return held


def wait_for_download(folder, name, timeout=20):
    path = os.path.join(folder, name)
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path) and not any(n.endswith(('.crdownload', '.part')) for n in os.listdir(folder)):
            time.sleep(0.2)
            return open(path, 'rb').read()
        time.sleep(0.05)
    return None




def check_save(driver, downloads, case, native):
    """Save gives the report's exact bytes: the file the browser saves
    where the driver lets it save one (Chromium, Firefox), else the file
    the page hands the browser to save."""
    run_case(driver, case)
    for name in os.listdir(downloads):
        os.remove(os.path.join(downloads, name))
    control(driver, 'Save').click()
    if driver.engine == 'webkit':
        saved = call_async(driver, 'saved-blob', timeout=30)
        saved = bytes(saved) if saved is not None else None
    else:
        saved = wait_for_download(downloads, case['program'] + '-report.txt')
    check(saved == native[0], '%s: Save gives the exact report of %s %s (%s bytes, native %d)'
          % (driver.engine, case['program'], ' '.join(native[2]), len(saved) if saved else None, len(native[0])))


def check_copy(driver, case, native):
    """Copy puts the report's text on the clipboard, Copy command the
    command line: read back from the clipboard where the browser lets the
    page read it, else what the page gave the clipboard."""
    run_case(driver, case)
    read = "const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done('refused: ' + e))"
    for button, expected in (('Copy', view_text(native[0])),
                             ('Copy command', control(driver, 'Command line').attribute('value'))):
        control(driver, button).click()
        got = driver.async_script(read, timeout=30)
        if got.startswith('refused: '):
            not_here(driver, 'the clipboard read back (%s); what %s gave it is checked' % (got, button))
            got = (probe(driver, 'copied') or [None])[-1]
        check(got == expected, '%s: %s gives %r' % (driver.engine, button, (got or '')[:60]))


def check_keyboard(driver, url, f, natives):
    open_page(driver, url)
    tab_to(driver, 'First file').pick(f['PROG.EXE'])
    tab_to(driver, 'Second file').pick(f['PROG2.EXE'])
    tab_to(driver, 'Options')
    driver.type_keys('-H100')
    tab_to(driver, 'Run')
    clear_message(driver)
    driver.press('Enter')
    wait_for_end(driver)
    check(report_text(driver) == view_text(natives['-H100'][0]), driver.engine + ': a keyboard-only run of tresk')
    # Tab on to the picture; the arrow keys and Enter choose a row.
    tab_to(driver, 'Save')
    tab_to(driver, 'Report')
    # Back to the tools: Tab on past the page's end would leave it for the
    # browser's own controls, which a headless Firefox does not give back.
    tab_to(driver, 'Header', back=True)
    driver.press('Enter')
    tab_to(driver, 'File').pick(f['PROG.EXE'])
    tab_to(driver, 'Leave out the relocation listing')
    driver.press('Space')
    tab_to(driver, 'Run')
    clear_message(driver)
    driver.press('Space')
    wait_for_end(driver)
    check(report_text(driver) == view_text(natives['-X'][0]), driver.engine + ': a keyboard-only run of vondle')


def check_difference_map_keys(driver, url, f):
    """Arrow keys go from mark to mark on the picture; Enter scrolls the
    report to the row."""
    open_page(driver, url)
    run_case(driver, {'program': 'tresk', 'files': [f['PROG.EXE'], f['PROG2.EXE']], 'options': ''})
    canvas = driver.script("return document.querySelector('[role=tabpanel]:not([hidden]) canvas')")
    driver.script('arguments[0].focus()', canvas)
    driver.press('ArrowRight', 'ArrowRight', 'Enter')
    check(canvas.attribute('data-chosen') == '11h', driver.engine + ': the arrow keys and Enter choose the second mark')
    check(control(driver, 'Report').attribute('data-chosen-line') == '10',
          driver.engine + ': Enter on a mark lights its row')




def check_bad_inputs(driver, url, f):
    e = driver.engine
    open_page(driver, url)
    clear_message(driver)
    control(driver, 'Run').click()
    check('No file chosen for First file' in wait_for_end(driver), e + ': Run with no file gives a line')

    gone = write('gone.bin', b'here a moment')
    pick(driver, 'First file', gone)
    pick(driver, 'Second file', f['old'])
    os.remove(gone)
    clear_message(driver)
    control(driver, 'Run').click()
    end = wait_for_end(driver)
    check('can no longer be read' in end, e + ': a file deleted before Run gives a line (%r)' % end)

    # A file the browser refuses to read once the run is under way (here
    # deleted after the page's own look at Run) is the program's read
    # error and a line saying what the browser refused, never "not found".
    gone = write('refused.bin', b'here a moment longer')
    pick(driver, 'First file', f['old'])
    pick(driver, 'Second file', gone)
    call_async(driver, 'first-bytes-kept', timeout=30)
    os.remove(gone)
    clear_message(driver)
    control(driver, 'Run').click()
    end = wait_for_end(driver)
    report = report_text(driver) if shown_count(driver, 'Report') else ''
    check(end.startswith('Done: exit status 1.') and 'The browser refused to read refused.bin' in end and
          'Read error: refused.bin' in report and 'not found' not in report,
          e + ': a file the browser refuses is a read error (%r, report %r)' % (end, report[-60:]))
    driver.script('location.reload()')
    time.sleep(0.5)
    call(driver, 'page-watch')

    # A run the page's own machinery could not carry out.
    driver.script("DravelinRunner.run = () => ({ done: Promise.resolve({ failure: 'no worker here' }), cancel() {} })")
    pick(driver, 'Second file', f['new'])
    pick(driver, 'First file', f['old'])
    clear_message(driver)
    control(driver, 'Run').click()
    end = wait_for_end(driver)
    check(end == 'The run failed in this browser: no worker here' and control(driver, 'Run').enabled(),
          e + ': a failed run gives its line and leaves Run usable (%r)' % end)

    # A folder dropped on a slot, as the system's file manager drops one.
    folder = os.path.join(WORK, 'files', 'a folder')
    os.makedirs(folder, exist_ok=True)
    slot = control(driver, 'First file')
    box = call(driver, 'box', driver.script("return arguments[0].closest('.slot')", slot))
    x, y = box['x'] + box['width'] / 2, box['y'] + box['height'] - 6
    if not driver.drop_files(slot, x, y, [folder]):
        not_here(driver, 'files dropped from outside the browser (the driver cannot drag them)')
        return
    time.sleep(0.2)
    check('is a folder' in message(driver), e + ': a dropped folder gives a line (%r)' % message(driver))
    # A file dropped the same way fills the slot.
    driver.drop_files(slot, x, y, [f['new']])
    time.sleep(0.2)
    check(driver.script('return arguments[0].files.length && arguments[0].files[0].name', slot) == 'new.com',
          e + ': a dropped file fills its slot')


def big_pair(size):
    paths = [os.path.join(WORK, 'files', name) for name in ('big1.bin', 'big2.bin')]
    for path in paths:
        with open(path, 'wb') as out:
            out.truncate(size)
    return paths


def check_big_run(driver, url, big, size, where):
    """A big pair runs to its end with progress that moves through the run
    and with the browser's memory far below the files' size: they are read
    in windows, never whole."""
    e = driver.engine + ': ' + where
    open_page(driver, url)
    pick(driver, 'First file', big[0])
    pick(driver, 'Second file', big[1])
    pids = driver.pids()
    before = browsers.resident_kib(pids)
    peak = [before]
    running = [True]

    def sample():
        while running[0]:
            peak[0] = max(peak[0], browsers.resident_kib(driver.pids()))
            time.sleep(0.05)

    sampler = threading.Thread(target=sample)
    sampler.start()
    try:
        clear_message(driver)
        control(driver, 'Run').click()
        end = wait_for_end(driver, timeout=300)
    finally:
        running[0] = False
        sampler.join()
    check(end.startswith('Done'), e + ': the big pair ran to its end (%r)' % end)
    grown = (peak[0] - before) * 1024
    print('web: %s: while the %d MiB pair ran, the browser\'s processes grew by %.0f MiB (of %.0f MiB at the start)'
          % (e, 2 * size >> 20, grown / 2 ** 20, before / 1024))
    # From a fresh page, both files of a 600 MiB pair read whole added
    # 1200 to 1600 MiB. A run by windows holds a few windows, but the
    # engines collect the windows' garbage late: on two cores WebKit's
    # processes grew by up to 550 MiB on that pair served, as much as on
    # a pair of 1 GiB files; hence files of 800 MiB, and less than one's
    # size.
    check(grown < size, e + ': the browser grew by %.0f MiB reading a %d MiB pair'
          % (grown / 2 ** 20, 2 * size >> 20))
    values = probe(driver, 'progress')
    between = sorted({value for value, top in values if 0 < value < top})
    check(len(between) >= 2, e + ': progress took %d values between its start and end during the run (%s)'
          % (len(between), between[:5]))


def check_big_run_alone(engine, url, big, size, where, allowed):
    """check_big_run in a browser started for it and quit after, so that
    the memory grows from a fresh page's: after the other runs WebKit's
    processes started the big pair at 1.8 GiB, and a run that read both
    files whole grew them by no more than their collector gave back."""
    folder = os.path.join(WORK, engine, 'memory-' + ('file' if url.startswith('file:') else 'server'))
    os.makedirs(folder)
    driver = browsers.start(engine, folder, node_modules=NODE_MODULES)
    try:
        check_big_run(driver, url, big, size, where)
        check_logs(driver, allowed, where + ', the big pair')
    finally:
        driver.quit()


def check_cancel(driver, url, f, big, where):
    e = driver.engine + ': ' + where
    open_page(driver, url)
    run_case(driver, {'program': 'tresk', 'files': [f['old'], f['new']], 'options': ''})
    pick(driver, 'First file', big[0])
    pick(driver, 'Second file', big[1])
    clear_message(driver)
    control(driver, 'Run').click()
    progress = driver.script("return document.querySelector('[role=tabpanel]:not([hidden]) progress')")
    deadline = time.time() + 20
    while time.time() < deadline and float(progress.attribute('value') or 0) == 0:
        time.sleep(0.02)
    running = message(driver).startswith('Running')
    control(driver, 'Cancel').click()
    cancelled_at = driver.script('return performance.now()')
    end = wait_for_end(driver)
    check(running and end.startswith('Cancelled'), e + ': Cancel ends a run under way (%r)' % end)
    # The run's worker is gone: after Cancel it says nothing more, not
    # even the end of its run.
    time.sleep(1)
    last = probe(driver, 'workers')[-1]['messages']
    after = [(at - cancelled_at, kind) for at, kind in last if kind == 'done' or at > cancelled_at + 300]
    check(not after, e + ': the worker went on after Cancel: %s' % after[:3])
    check(control(driver, 'Run').enabled() and not control(driver, 'Cancel').enabled(),
          e + ': after Cancel, Run can be pressed again')
    check(shown_count(driver, 'Report') == 0, e + ': after Cancel no report stands, not even the last run\'s')
    pick(driver, 'First file', f['old'])
    pick(driver, 'Second file', f['new'])
    clear_message(driver)
    control(driver, 'Run').click()
    check(wait_for_end(driver).startswith('Done'), e + ': a run after Cancel')


def check_narrow(driver, url, f):
    """At 360 px and at 200 % zoom nothing needs a sideways scroll."""
    for width, scale in ((360, 1), (1100, 2)):
        if not driver.zoom(width // scale, 800, scale):
            if scale != 1:
                not_here(driver, 'zoom (the driver sets no device scale)')
                continue
            driver.window(width, 800)
        open_page(driver, url)
        run_case(driver, {'program': 'tresk', 'files': [f['PROG.EXE'], f['PROG2.EXE']], 'options': ''})
        shown = driver.script('return document.documentElement.clientWidth')
        overflow = driver.script('return document.documentElement.scrollWidth - document.documentElement.clientWidth')
        check(overflow <= 0, '%s: at %d CSS px the page scrolls sideways by %d px' % (driver.engine, shown, overflow))
        for name in ('Compare', 'Header', 'First file', 'Second file', 'Options', 'Run', 'Save', 'Copy', 'Report'):
            box = call(driver, 'box', control(driver, name))
            check(box['right'] <= shown + 1, '%s: at %d CSS px %s lies inside the page' % (driver.engine, shown, name))
    if not driver.zoom(None, None, None):
        driver.window(1100, 900)


def take_screenshot(driver, url, f):
    """The README's picture: the two samples compared, at their last block:
    the status saying what it is, both files' bytes and their instructions
    there."""
    driver.window(1300, 1150)
    open_page(driver, url)
    run_case(driver, {'program': 'tresk', 'files': [f['PROG.EXE'], f['PROG2.EXE']], 'options': ''})
    grid = driver.script("return document.querySelector('#panel-compare .byte-grid')")
    driver.script('arguments[0].focus()', grid)
    driver.press('End', 'Shift+F6')
    time.sleep(0.8)
    driver.script("document.querySelector('#panel-compare .byte-controls').scrollIntoView()")
    driver.screenshot(SCREENSHOT)
    driver.window(1100, 900)


def check_accessibility(driver, url, f, axe):
    """axe-core's audit of the page at its start, after a run of each tool
    and after a failed run: no violation."""
    source = open(axe, encoding='utf-8').read()
    open_page(driver, url)
    driver.script(source + '\nwindow.axe = axe;')
    def failed_run():
        gone = write('gone.bin', b'here a moment')
        control(driver, 'Compare').click()
        pick(driver, 'First file', f['PROG.EXE'])
        pick(driver, 'Second file', gone)
        os.remove(gone)
        control(driver, 'Run').click()
        wait_for_end(driver)

    states = [('at the start', lambda: None),
              ('after tresk', lambda: run_case(driver, {'program': 'tresk', 'files': [f['PROG.EXE'], f['PROG2.EXE']],
                                                        'options': ''})),
              ('after vondle', lambda: run_case(driver, {'program': 'vondle', 'files': [f['PROG.EXE']]})),
              ('after a failed run', failed_run)]
    for state, reach in states:
        reach()
        violations = call_async(driver, 'accessibility-audit', timeout=120)
        check(violations == [], '%s: accessibility %s: %s' % (driver.engine, state, violations))


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=SITE, **kwargs)

    def log_message(self, *args):
        pass


def check_logs(driver, allowed, where):
    e = driver.engine
    console = driver.console()
    if console is None:
        not_here(driver, 'the console as the driver reports it; errors, warnings and refused requests '
                 'the page saw after each load are checked')
        console = [{'text': text} for text in probe(driver, 'errors') or []]
    for entry in console:
        check(False, '%s: %s: console: %s' % (e, where, entry['text']))
    requests = driver.requests()
    if requests is None:
        not_here(driver, 'every request as the driver reports it; the page\'s own list of what it loaded is checked')
        requests = driver.script("return performance.getEntriesByType('resource').map((entry) => entry.name)")
    for url in requests:
        check(any(url.startswith(prefix) for prefix in allowed + ['blob:', 'data:']),
              '%s: %s: a request outside the page: %s' % (e, where, url))


def guarded(engine, run):
    """Runs one check; what it raises is a failure of its own, and the next
    check runs all the same."""
    try:
        run()
    except Exception as error:
        traceback.print_exc()
        check(False, '%s: %s' % (engine, (str(error).splitlines() or [repr(error)])[0]))


def huge_jumps(driver, url):
    huge, places = byte_view_test.big_pair()
    try:
        byte_view_test.check_big_jumps(driver, url, huge, places, 'file://')
    finally:
        for path in huge:
            os.remove(path)


def saves_and_copies(driver, url, downloads, by_args):
    open_page(driver, url)
    for args in ('PROG.EXE PROG2.EXE', 'café.exe', 'prög %s.EXE ünï.exe'):
        check_save(driver, downloads, *by_args[args])
    for args in ('PROG.EXE PROG2.EXE -H100', 'prög %s.EXE ünï.exe'):
        check_copy(driver, *by_args[args])


def checks(engine, f, table, natives, big, downloads, allowed):
    """The checks after the table of cases: (what, the ways the page is
    opened for it, the engines it runs in or None for all, how it runs
    given the driver and the page's address)."""
    by_args = {' '.join(native[2]): (case, native) for case, native in zip(table, natives)}
    keyed = {'-H100': by_args['PROG.EXE PROG2.EXE -H100'][1], '-X': by_args['PROG.EXE -X'][1]}
    alone = lambda where: lambda d, url: check_big_run_alone(engine, url, big, BIG, where, allowed[url])
    return [
        ('runs by keyboard alone', ['server'], None, lambda d, url: check_keyboard(d, url, f, keyed)),
        ('the map by its keys', ['file://'], None, lambda d, url: check_difference_map_keys(d, url, f)),
        ('the byte view', ['file://'], None, lambda d, url: byte_view_test.check_byte_view(d, url, 'file://')),
        ('the byte view served', ['server'], None,
         lambda d, url: byte_view_test.check_byte_view(d, url, 'server', every_pair=False)),
        ('the byte view by keyboard', ['file://'], None, lambda d, url: byte_view_test.check_byte_view_keyboard(d, url, f)),
        ('the byte view after other runs', ['file://', 'server'], None,
         lambda d, url: byte_view_test.check_cleared(d, url, f, big)),
        ('a report longer than its view keeps', ['file://'], None,
         lambda d, url: byte_view_test.check_long_report(d, url, byte_view_test.long_report_pair())),
        ('what each difference is', ['file://', 'server'], None, kinds_test.check_kinds),
        ('Save and Copy', ['file://'], None, lambda d, url: saves_and_copies(d, url, downloads, by_args)),
        ('bad inputs', ['file://'], None, lambda d, url: check_bad_inputs(d, url, f)),
        ('the header\'s bytes', ['file://'], None,
         lambda d, url: header_bytes_test.check_header_bytes(d, url, 'file://')),
        ('the header\'s bytes served', ['server'], None,
         lambda d, url: header_bytes_test.check_header_bytes(d, url, 'server', header_bytes_test.SERVED)),
        ('the header\'s bytes by keyboard', ['file://'], None,
         lambda d, url: header_bytes_test.check_header_bytes_keyboard(d, url)),
        ('the header\'s bytes after a file that is not MZ', ['file://'], None,
         lambda d, url: header_bytes_test.check_not_mz_after(d, url, f)),
        ('the scan\'s places', ['file://'], ['chromium'], check_scan_places),
        # Both ways: WebKit reads a page's files from disk in the page and
        # a served page's in the worker (where a worker left running after
        # Cancel goes on reading; one waiting for the page says nothing).
        ('a big pair\'s progress and memory', ['file://'], None, alone('file://')),
        ('a big pair\'s progress and memory served', ['server'], None, alone('server')),
        ('Cancel', ['file://'], None, lambda d, url: check_cancel(d, url, f, big, 'file://')),
        ('Cancel served', ['server'], None, lambda d, url: check_cancel(d, url, f, big, 'server')),
        ('jumps on two files of 3.9 GiB', ['file://'], None, huge_jumps),
    ]


def test_engine(engine, f, table, natives, urls, allowed, held):
    """Runs everything in engine; held gets the number of cases that held
    from file:// and served."""
    downloads = os.path.join(WORK, engine, 'downloads')
    os.makedirs(downloads)
    driver = browsers.start(engine, os.path.join(WORK, engine), downloads, NODE_MODULES)
    big = big_pair(BIG)
    try:
        print('web: %s %s' % (engine, driver.version))
        for way, url in urls.items() if chosen('cases') else ():
            open_page(driver, url)
            held[way] = run_table(driver, table, natives, way)
            check_disassembler(driver, way)
            check_logs(driver, allowed[url], way)
        for what, ways, engines, run in checks(engine, f, table, natives, big, downloads, allowed):
            if chosen(what) and (engines is None or engine in engines):
                for way in ways:
                    begun = time.time()
                    guarded(engine, lambda: run(driver, urls[way]))
                    print('web: %s: %s (%s) in %.0f s' % (engine, what, way, time.time() - begun), flush=True)
        check_logs(driver, allowed[urls['file://']] + allowed[urls['server']], 'the other checks')
        if chosen('narrow'):
            check_narrow(driver, urls['file://'], f)
        axe = os.path.join(NODE_MODULES, 'axe-core', 'axe.min.js')
        if not chosen('accessibility'):
            pass
        elif engine == 'chromium' and os.path.exists(axe):
            check_accessibility(driver, urls['file://'], f, axe)
        elif engine == 'chromium':
            check(os.environ.get('CI') != 'true', 'the accessibility audit: axe-core is missing (npm ci)')
            print('web: skipped the accessibility audit: axe-core is missing (npm)')
        if engine == 'chromium' and SCREENSHOT:
            take_screenshot(driver, urls['file://'], f)
    finally:
        for path in big:
            os.remove(path)
        driver.quit()


BIG = 800 << 20


def main():
    started = time.time()
    f = make_fixtures()
    table = cases(f)
    natives = [native_run(case, n) for n, case in enumerate(table)]
    server = socketserver.ThreadingTCPServer(('127.0.0.1', 0), QuietHandler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    urls = {'file://': 'file://' + SITE + '/index.html', 'server': 'http://127.0.0.1:%d/index.html' % port}
    allowed = {urls['file://']: ['file://' + SITE + '/'], urls['server']: ['http://127.0.0.1:%d/' % port]}
    summary = []
    try:
        for engine in ENGINES:
            before, held, begun = len(failures), {}, time.time()
            try:
                test_engine(engine, f, table, natives, urls, allowed, held)
            except Exception as error:
                traceback.print_exc()
                check(False, '%s: %s' % (engine, error))
            seconds = time.time() - begun
            summary.append('web: %s: %d of %d cases held from file://, %d served; %s in %.0f s'
                           % (engine, held.get('file://', 0), len(table), held.get('server', 0),
                              'FAILED %d' % (len(failures) - before) if len(failures) > before else 'passed',
                              seconds))
    finally:
        server.shutdown()
    for line in summary:
        print(line)
    print('web: %d cases of both programs in %s, twice (file:// and server), pictures, keyboard, Save, Copy, '
          'Cancel, progress, memory, bad inputs, narrow and zoomed, accessibility: %s in %.0f s'
          % (len(table), ', '.join(ENGINES), 'FAILED %d' % len(failures) if failures else 'passed',
             time.time() - started))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
