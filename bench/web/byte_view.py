#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
# The Compare tool's byte view in Chromium, Firefox and WebKit: how long
# Next difference takes to show its rows, on the page itself (index.html
# of a built site, opened from disk) after tresk has compared two sparse
# files of 3.9 GiB that differ at 101 places spread over them, each a
# block of its own and each jump to a part of the files not read before:
# once where each place differs by another difference than the last, a
# row of the report each, and once where all differ by one, so that the
# report has one row for all 101 blocks.
#
#   /usr/bin/python3 bench/web/byte_view.py [WEB_BUILD] [--engines chromium,firefox,webkit]
#
# WEB_BUILD (default build-web) must be built (cmake/toolchains/web.cmake); the
# engines are started as run.py starts them (tests/web/browsers.py). The
# pair takes a few KiB of disk in the temporary folder, as sparse files.
# Per engine it prints, over 50 jumps, the median and the worst time from
# the click on Next difference to the rows in the page (both grids holding
# the difference's bytes), to the next frame after them and to both
# files' instructions at the difference, and the
# proportional set size of the page's processes before the jumps and
# after them. Not a test: it prints and exits 0.
import os
import shutil
import sys
import tempfile

TREE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TREE, 'tests', 'web'))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402
import fixtures  # noqa: E402
import page_driver  # noqa: E402
from run import compare_on_page, engine_usable, engines_and_build, page_kib  # noqa: E402

SIZE = (39 << 30) // 10 // 16 * 16
PLACES = 101
JUMPS = 50

def make_pair(folder, name, step):
    """Two sparse files, the second's byte changed at PLACES places by
    step(n) for the nth; the places' offsets."""
    places = [n * (SIZE // PLACES) + n % 16 for n in range(PLACES)]
    paths = [os.path.join(folder, name + '1.bin'), os.path.join(folder, name + '2.bin')]
    return fixtures.planted_pair(paths, SIZE, places, step), places


# A row of the report for each block, and one row for them all.
PAIRS = (('a row each', lambda n: 1 + n % 2), ('one row for all', lambda n: 1))


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def measure(browser, url, paths, places):
    compare_on_page(browser, url, paths, 900)
    page_driver.wait_until(lambda: page_driver.call(browser, 'byte-view-state')['status'],
                           lambda status: status.startswith('%d blocks differ' % PLACES))
    before = page_kib(browser)
    shown = page_driver.call_async(browser, 'jumps', 'Next difference', places[:JUMPS], 0x100, timeout=900)
    if len(shown) != JUMPS or shown[-1][1][0] is None or shown[-1][1][0][0] != places[JUMPS - 1]:
        sys.exit('bench: jump %d showed nothing in 10 s in %s' % (len(shown), browser.engine))
    after = page_kib(browser)
    return [(rows, frame, decoded) for rows, _, frame, decoded in shown], before, after


def main():
    engines, build = engines_and_build(sys.argv[1:])
    site = os.path.join(build, 'site')
    work = tempfile.mkdtemp(prefix='dravelin-byte-view-bench-')
    try:
        pairs = [(what, make_pair(work, 'pair%d-' % n, step)) for n, (what, step) in enumerate(PAIRS)]
        node_modules = os.path.join(build, 'npm', 'node_modules')
        for name in engines:
            if not engine_usable(name, node_modules):
                continue
            for what, (paths, places) in pairs:
                browser = browsers.start(name, os.path.join(work, name + what.replace(' ', '-')),
                                         node_modules=node_modules)
                try:
                    times, before, after = measure(browser, 'file://' + site + '/index.html', paths, places)
                finally:
                    browser.quit()
                rows, frames = [t[0] for t in times], [t[1] for t in times]
                decoded = [t[2] for t in times if t[2] is not None]
                if not decoded:
                    sys.exit('bench: no jump showed its instructions in %s' % browser.engine)
                label = {'chromium': 'Chromium', 'firefox': 'Firefox', 'webkit': 'WebKitGTK'}[name]
                print('%s %s, %d jumps by Next difference on two %.1f GiB files (%s): to the rows %.1f ms median, '
                      '%.1f ms worst; to the next frame %.1f ms median, %.1f ms worst; to both files\' instructions '
                      '%.1f ms median, %.1f ms worst (%d of %d jumps); the page\'s processes %d MiB before the jumps, '
                      '%d MiB after'
                      % (label, browser.version, JUMPS, SIZE / 2 ** 30, what, median(rows), max(rows), median(frames),
                         max(frames), median(decoded), max(decoded), len(decoded), len(times), before // 1024,
                         after // 1024), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
