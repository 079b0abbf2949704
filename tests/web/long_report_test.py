# SPDX-License-Identifier: BSD-2-Clause
"""The difference map of a report longer than the part of it the page
shows (32 MiB of text): two files of 2 MiB that differ at every byte, by
a difference that changes from byte to byte, so tresk's report has a row
for each byte, some 48 MiB of them. The map is read as a person sees it,
in each engine: its caption counts every row, and its marks, as the
canvas shows them, run to the end of the compared bytes, not to the end
of the report's part on screen.

  python3 tests/web/long_report_test.py SITE NATIVE_TREE WORK NODE_MODULES ENGINES
"""
import os
import sys

import browsers
import page_driver as page

SIZE = 2 << 20
# The compared bytes' strip, where both files have them.
COMPARED = 0xD8E4EE
# How far short of the strip's end, in CSS pixels, the last mark may end:
# the marks are a CSS pixel wide, and the strip's edge is drawn over.
SLACK = 3


def long_pair():
    """00h against (i % 255) + 1: every byte differs, by another
    difference than the byte before."""
    return [page.write('long-map/zeros.bin', bytes(SIZE)),
            page.write('long-map/counting.bin', bytes((i % 255) + 1 for i in range(SIZE)))]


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


def check_map(driver, url, files):
    e = driver.engine + ': a report of %d rows, its map' % SIZE
    page.open_page(driver, url)
    end = page.run_case(driver, {'program': 'tresk', 'files': files, 'options': ''})
    if not page.check(end.startswith('Done'), e + ': the run ends with %r' % end):
        return
    caption = driver.script("return document.querySelector('#panel-compare .picture-caption').innerText")
    page.check('one for each of the {:,} rows'.format(SIZE) in caption,
               e + ': the caption does not count every row: %r' % caption)
    canvas = driver.script("return document.querySelector('#panel-compare .difference-map')")
    ratio, rows = page.call(driver, 'canvas-image', canvas)
    strip_end = rightmost(rows, lambda colour: colour == COMPARED)
    marks_end = rightmost(lane(rows), blue)
    page.check(strip_end > 0, e + ': no strip of compared bytes is drawn')
    page.check(marks_end >= strip_end - SLACK * ratio,
               e + ': the marks end at %.0f of the %.0f CSS pixels the compared bytes take'
               % (marks_end / ratio, strip_end / ratio))


def main():
    site, native, work, node_modules, engines = sys.argv[1:6]
    page.configure(site, native, work, node_modules)
    files = long_pair()
    url = 'file://' + page.SITE + '/index.html'
    for engine in engines.split(','):
        driver = browsers.start(engine, os.path.join(page.WORK, 'long-map-' + engine), node_modules=page.NODE_MODULES)
        try:
            check_map(driver, url, files)
        finally:
            driver.quit()
    print('web: the map of a report of %d rows in %s: %s'
          % (SIZE, engines, 'FAILED %d' % len(page.failures) if page.failures else 'passed'))
    return 1 if page.failures else 0


if __name__ == '__main__':
    sys.exit(main())
