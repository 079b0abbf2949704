# SPDX-License-Identifier: BSD-2-Clause
"""The pictures, against the files' bytes read here and against vondle's
own report, for tests/web/page_test.py:

  - tresk's difference map: the strips' range, each file's skipped
    header, compared bytes and tail, one mark per row of the report at
    the row's place in one colour for raised and one for lowered bytes,
    found by their pixels too; pointing at a mark shows its row, a click
    chooses it, a row chosen in the report lights its mark; the arrow
    keys and Enter go from mark to mark;
  - vondle's layout: the parts of the file, the entry point, the stack,
    the relocation ticks, the packed warning and the damaged fields, each
    part drawn in a colour of its own, the header's bar to scale with its
    colours changing where vondle's report puts the fixed part's end and
    the relocation table;
  - the map of a report longer than the part of it the page shows (32 MiB
    of text): its caption counts every row, and its marks, as the
    canvas's pixels show them, run to the end of the compared bytes;
  - the map's kinds, on a program against its image loaded at a segment
    with one byte of code changed: each mark's pixels in the colour its
    legend gives its kind, and after a second run with Hide relocated
    words ticked, the box still ticked, no relocated word counted or
    drawn.
"""
import json
import os
import re
import subprocess

import fixtures
import page_driver as page
from fixtures import report_rows, skipped, word_at
from page_driver import call, check, control, view_text


def shown_canvas(driver):
    return driver.script("return document.querySelector('[role=tabpanel]:not([hidden]) canvas')")


def check_pictures(driver, case, output, where):
    """The picture of a run that ended with status 0."""
    if case['program'] == 'tresk':
        check_difference_map(driver, case, output, where)
    else:
        check_layout(driver, case, where)


def name_starts(element, start):
    """Whether element's accessible name begins with start (true where
    the driver gives no names)."""
    name = element.name()
    return name is None or name.startswith(start)


def pixels(driver, canvas, points):
    """The colour (r, g, b, alpha) drawn at each point, in CSS pixels."""
    return [tuple(p) for p in call(driver, 'canvas-pixels', canvas, points)]


def check_difference_map(driver, case, output, where):
    canvas = shown_canvas(driver)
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
    canvas = shown_canvas(driver)
    data = open(case['files'][0], 'rb').read()
    word = lambda at: word_at(data, at)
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
    output = subprocess.run([os.path.join(page.NATIVE, 'vondle'), case['files'][0]], stdout=subprocess.PIPE).stdout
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


def check_difference_map_keys(driver, url, f):
    """Arrow keys go from mark to mark on the picture; Enter scrolls the
    report to the row."""
    page.open_page(driver, url)
    page.run_case(driver, {'program': 'tresk', 'files': [f['PROG.EXE'], f['PROG2.EXE']], 'options': ''})
    canvas = shown_canvas(driver)
    driver.script('arguments[0].focus()', canvas)
    driver.press('ArrowRight', 'ArrowRight', 'Enter')
    check(canvas.attribute('data-chosen') == '11h', driver.engine + ': the arrow keys and Enter choose the second mark')
    check(control(driver, 'Report').attribute('data-chosen-line') == '10',
          driver.engine + ': Enter on a mark lights its row')


# ---- the map of a report longer than its view ------------------------------

LONG = 2 << 20
# The compared bytes' strip, where both files have them.
COMPARED = 0xD8E4EE
# How far short of the strip's end, in CSS pixels, the last mark may end:
# the marks are a CSS pixel wide, and the strip's edge is drawn over.
SLACK = 3


def long_map_pair():
    """00h against (i % 255) + 1: every byte differs, by another
    difference than the byte before, so a row for each byte, some 48 MiB
    of report."""
    return [fixtures.write('long-map/zeros.bin', bytes(LONG)),
            fixtures.write('long-map/counting.bin', bytes((i % 255) + 1 for i in range(LONG)))]


def rightmost(rows, drawn):
    """The right end, in device pixels, of the runs of a colour that
    drawn(colour) takes in any of rows of a canvas's picture
    (probes/canvas-image.js), or -1."""
    ends = [end for runs in rows for colour, start, end in runs if drawn(colour)]
    return max(ends, default=-1)


def blue(colour):
    """A mark where File2's byte is the larger is blue, whatever its shade:
    marks a pixel apart and less blend on the canvas into shades the page
    never names."""
    red, green, b = colour >> 16, colour >> 8 & 0xFF, colour & 0xFF
    return b >= red + 32 and b >= green


def lane(rows):
    """The rows of the picture between the two files' strips, where the
    marks are: those past the first strip's rows and before the second's."""
    strips = [y for y, runs in enumerate(rows) if any(colour == COMPARED for colour, _, _ in runs)]
    gaps = [y for y in range(strips[0], strips[-1]) if y not in strips] if strips else []
    return [rows[y] for y in gaps]


def check_long_map(driver, url):
    e = driver.engine + ': a report of %d rows, its map' % LONG
    page.open_page(driver, url)
    end = page.run_case(driver, {'program': 'tresk', 'files': long_map_pair(), 'options': ''})
    if not check(end.startswith('Done'), e + ': the run ends with %r' % end):
        return
    caption = driver.script("return document.querySelector('#panel-compare .picture-caption').innerText")
    check('one for each of the {:,} rows'.format(LONG) in caption,
          e + ': the caption does not count every row: %r' % caption)
    canvas = driver.script("return document.querySelector('#panel-compare .difference-map')")
    ratio, rows = call(driver, 'canvas-image', canvas)
    strip_end = rightmost(rows, lambda colour: colour == COMPARED)
    marks_end = rightmost(lane(rows), blue)
    check(strip_end > 0, e + ': no strip of compared bytes is drawn')
    check(marks_end >= strip_end - SLACK * ratio,
          e + ': the marks end at %.0f of the %.0f CSS pixels the compared bytes take'
          % (marks_end / ratio, strip_end / ratio))


# ---- the map's kinds ---------------------------------------------------------

KINDS_IMAGE = 4096
KINDS_WORDS = list(range(200, 2200, 200))
KINDS_CODE = 3500          # the load image's byte changed in File2
RELOCATED = 'a relocated segment word'
# The report's address of compared offset 0: the image, no MZ program, is
# addressed as a .COM program is.
KINDS_ORIGIN = 0x100


def kinds_pair():
    """A program whose relocation entries name KINDS_WORDS, against its
    load image loaded at segment 1234h with the byte at KINDS_CODE raised:
    a relocated word's rows and one row of code."""
    image = fixtures.pattern(KINDS_IMAGE, 5)
    dump = bytearray(fixtures.loaded(image, KINDS_WORDS, 0x1234))
    dump[KINDS_CODE] = (dump[KINDS_CODE] + 1) % 256
    return [fixtures.write('map-kinds/PROG.EXE', fixtures.program(image, [(w % 16, w // 16) for w in KINDS_WORDS])),
            fixtures.write('map-kinds/PROG.DMP', bytes(dump))]


# The strips' outline, whose edges the lane's rows take in.
OUTLINE = 0x1A1A1A


def colours_at(driver, canvas, xs):
    """The colours drawn in the lane at each CSS x of xs, over the
    device pixels a mark there covers."""
    ratio, rows = call(driver, 'canvas-image', canvas)
    found = []
    for x in xs:
        first, last = int(x * ratio), int((x + 1) * ratio + 0.999)
        found.append({colour for runs in lane(rows) for colour, start, end in runs
                      if start < last and end > first and colour != OUTLINE})
    return found


def packed(rgb):
    return rgb[0] << 16 | rgb[1] << 8 | rgb[2]


def check_map_kinds(driver, url):
    e = driver.engine + ': the map\'s kinds'
    page.open_page(driver, url)
    paths = kinds_pair()
    case = {'program': 'tresk', 'files': paths, 'options': ''}
    if not check(page.run_case(driver, case).startswith('Done'), e + ': the run did not end'):
        return
    legend = call(driver, 'map-legend')
    swatches = {item['text']: packed(item['colour']) for item in legend if item['colour']}
    if not check(RELOCATED in swatches and len(set(swatches.values())) == len(swatches) == len(legend) >= 4,
                 e + ': the legend shows %s' % legend):
        return
    relocated = swatches[RELOCATED]
    canvas = driver.script("return document.querySelector('#panel-compare .difference-map')")
    marks = page.expect(lambda: [m.split('@') for m in canvas.attribute('data-marks').split()],
                        lambda ms: any(m[2] != ms[0][2] for m in ms), e + ': the map never told the kinds apart')
    if marks is None:
        return
    at = {int(address[:-1], 16) - KINDS_ORIGIN: float(x) for address, x, _ in marks}
    words = [at[w] for w in KINDS_WORDS if w in at]
    seen = colours_at(driver, canvas, words + [at[KINDS_CODE]])
    check(len(words) == len(KINDS_WORDS) and all(colours == {relocated} for colours in seen[:-1]),
          e + ': the relocated words\' marks are drawn in %s, not the legend\'s %06X alone'
          % ([sorted('%06X' % c for c in colours) for colours in seen[:-1]], relocated))
    raised = next(colour for text, colour in swatches.items() if text.startswith('code or data, File2\'s byte larger'))
    check(seen[-1] == {raised}, e + ': the changed code\'s mark is drawn in %s, not the legend\'s %06X'
          % (sorted('%06X' % c for c in seen[-1]), raised))
    # A second run with the relocated words hidden: the box stays ticked,
    # and the count and the map leave them out.
    box = control(driver, 'Hide relocated words')
    box.click()
    if not check(page.run_case(driver, case).startswith('Done'), e + ': the second run did not end'):
        return
    status = page.expect(lambda: call(driver, 'byte-view-state')['status'], lambda s: s.startswith('1 block differs'),
                         e + ': after a second run with Hide relocated words ticked, the status')
    ticked = driver.script('return arguments[0].checked', box)
    seen = colours_at(driver, canvas, words + [at[KINDS_CODE]])
    check(ticked and status and not any(seen[:-1]) and seen[-1] == {raised},
          e + ': after a second run, Hide relocated words %s, the status %r, the relocated words\' marks %s'
          % ('ticked' if ticked else 'unticked', status, [sorted('%06X' % c for c in colours) for colours in seen[:-1]]))
    box.click()
