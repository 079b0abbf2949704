#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
# The Compare tool's byte view in Chromium, Firefox and WebKit: how long
# Next difference takes to show its rows, on the page itself (index.html
# of a built site, opened from disk) after tresk has compared a pair:
#
#   - two sparse files of 3.9 GiB that differ at 101 places spread over
#     them, each a block of its own and each jump to a part of the files
#     not read before: once where each place differs by another
#     difference than the last, a row of the report each, and once where
#     all differ by one, so that the report has one row for all 101
#     blocks;
#   - two unrelated files, each byte of the second another than the
#     first's but for about a third of them in runs of one to three
#     bytes: 100 KB with some 65,000 rows of the report and 1 MiB with
#     some 500,000, where the page has a long report to light, a map of
#     every row and the kinds of all of them, and each jump goes to the
#     next block on the same screen.
#
#   /usr/bin/python3 bench/web/byte_view.py [WEB_BUILD] [--engines chromium,firefox,webkit]
#
# WEB_BUILD (default build-web) must be built (cmake/toolchains/web.cmake); the
# engines are started as run.py starts them (tests/web/browsers.py). The
# pairs take about 2.3 MiB of disk in the temporary folder, the big ones
# as sparse files. Per engine and pair it prints, over 50 jumps, the
# median and the worst time from the click on Next difference to the rows
# in the page (both grids holding the difference's bytes), to the next
# frame after them and to both files' instructions at the difference,
# and the proportional set size of the page's processes before the jumps
# and after them. Not a test: it prints and exits 0.
import os
import random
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


def sparse_pair(folder, name, step):
    """Two sparse files, the second's byte changed at PLACES places by
    step(n) for the nth: the paths, the blocks' starts and how many
    there are."""
    places = [n * (SIZE // PLACES) + n % 16 for n in range(PLACES)]
    paths = [os.path.join(folder, name + '1.bin'), os.path.join(folder, name + '2.bin')]
    return fixtures.planted_pair(paths, SIZE, places, step), places, PLACES


def unrelated_pair(folder, name, size, equal):
    """Two files of random bytes, each of the second's equal to the
    first's with the chance equal, else another: the paths, the blocks'
    starts and how many there are."""
    chance = random.Random(size)
    first = chance.randbytes(size)
    second = bytes(byte if chance.random() < equal else (byte + chance.randrange(1, 256)) % 256 for byte in first)
    starts = [at for at in range(size) if first[at] != second[at] and (at == 0 or first[at - 1] == second[at - 1])]
    paths = [os.path.join(folder, name + str(n + 1) + '.bin') for n in range(2)]
    for path, data in zip(paths, (first, second)):
        with open(path, 'wb') as out:
            out.write(data)
    return paths, starts, len(starts)


# What each pair is, and how it is made in a folder.
PAIRS = (
    ('two 3.9 GiB files, a row each', lambda folder: sparse_pair(folder, 'rows', lambda n: 1 + n % 2)),
    ('two 3.9 GiB files, one row for all', lambda folder: sparse_pair(folder, 'row', lambda n: 1)),
    ('two unrelated 100 KB files', lambda folder: unrelated_pair(folder, 'small', 100 * 1000, 0.35)),
    ('two unrelated 1 MiB files', lambda folder: unrelated_pair(folder, 'large', 1 << 20, 0.52)),
)


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def measure(browser, url, paths, places, blocks, origin=0x100):
    compare_on_page(browser, url, paths, 900)
    status = page_driver.wait_until(lambda: page_driver.call(browser, 'byte-view-state')['status'],
                                    lambda status: status.startswith('{:,} blocks differ'.format(blocks)))
    # "N blocks differ (R rows of the report): ..."
    rows = int(status.split('(')[1].split(' row')[0].replace(',', ''))
    before = page_kib(browser)
    shown = page_driver.call_async(browser, 'jumps', 'Next difference', places[:JUMPS], origin, timeout=900)
    if len(shown) != JUMPS or shown[-1][1][0] is None or shown[-1][1][0][0] != places[JUMPS - 1]:
        sys.exit('bench: jump %d showed nothing in 10 s in %s' % (len(shown), browser.engine))
    after = page_kib(browser)
    return [(shown_in, frame, decoded) for shown_in, _, frame, decoded in shown], rows, before, after


def main():
    engines, build = engines_and_build(sys.argv[1:])
    site = os.path.join(build, 'site')
    work = tempfile.mkdtemp(prefix='dravelin-byte-view-bench-')
    try:
        pairs = [(what, make(work)) for what, make in PAIRS]
        node_modules = os.path.join(build, 'npm', 'node_modules')
        for name in engines:
            if not engine_usable(name, node_modules):
                continue
            for n, (what, (paths, places, blocks)) in enumerate(pairs):
                browser = browsers.start(name, os.path.join(work, '%s-%d' % (name, n)), node_modules=node_modules)
                try:
                    times, rows, before, after = measure(browser, 'file://' + site + '/index.html', paths, places,
                                                         blocks)
                finally:
                    browser.quit()
                shown, frames = [t[0] for t in times], [t[1] for t in times]
                decoded = [t[2] for t in times if t[2] is not None]
                if not decoded:
                    sys.exit('bench: no jump showed its instructions in %s' % browser.engine)
                label = {'chromium': 'Chromium', 'firefox': 'Firefox', 'webkit': 'WebKitGTK'}[name]
                print('%s %s, %d jumps by Next difference on %s (%s rows, %s blocks): to the rows %.1f ms median, '
                      '%.1f ms worst; to the next frame %.1f ms median, %.1f ms worst; to both files\' instructions '
                      '%.1f ms median, %.1f ms worst (%d of %d jumps); the page\'s processes %d MiB before the jumps, '
                      '%d MiB after'
                      % (label, browser.version, JUMPS, what, '{:,}'.format(rows), '{:,}'.format(blocks),
                         median(shown), max(shown), median(frames), max(frames), median(decoded), max(decoded),
                         len(decoded), len(times), before // 1024, after // 1024), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
