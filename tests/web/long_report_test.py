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
# The map's colours of a row whose second byte is the larger, lighter for
# a smaller difference (web/compare/difference-map.js).
RAISED = {0x2F7FC1, 0x1D64A8, 0x0D4A8A, 0x062F5F}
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


def rightmost(rows, colours):
    """The right end, in device pixels, of the runs of colours in any row
    of a canvas's picture (probes/canvas-image.js), or -1."""
    ends = [end for runs in rows for colour, start, end in runs if colour in colours]
    return max(ends, default=-1)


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
    strip_end = rightmost(rows, {COMPARED})
    marks_end = rightmost(rows, RAISED)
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
