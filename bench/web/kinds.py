#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
# What each difference is, on the page in Chromium, Firefox and WebKit: how
# long the Compare tool takes to classify every row of a report of 100,000
# rows, by two relocation tables of 8,000 entries each, on index.html of a
# built site opened from disk. The pair is two made-up MZ programs of a
# 320 KB load image whose 8,000 relocated words differ by 1234h and whose
# every third other byte differs by 1 and 2 in turn, so that each is a row.
# Each click on Hide relocated words classifies every row again (the map
# and the report's marks); the script prints the median and the worst of
# ten, from the click to the map drawn anew.
#
#   /usr/bin/python3 bench/web/kinds.py [WEB_BUILD] [--engines chromium,firefox,webkit]
#
# WEB_BUILD (default build-web) must be built (the web preset). The
# engines are started as run.py starts them. Not a test: it prints and
# exits 0.
import os
import re
import shutil
import struct
import sys
import tempfile

TREE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TREE, 'tests', 'web'))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402
import fixtures  # noqa: E402
import page_driver  # noqa: E402
from run import compare_on_page, engine_usable, engines_and_build  # noqa: E402

ENTRIES = 8000
SPACING = 40          # bytes of the load image between relocated words
CLICKS = 10


def make_pair(folder):
    words = [SPACING * n for n in range(ENTRIES)]
    first = bytearray((n * 7) % 256 for n in range(SPACING * ENTRIES))
    second = bytearray(first)
    in_word = set(words) | {word + 1 for word in words}
    rows = 0
    for at in range(len(first)):
        if at in in_word:
            continue
        if at % 3 == 0:
            second[at] = (second[at] + 1 + rows % 2) % 256
            rows += 1
    for word in words:
        struct.pack_into('<H', second, word, (struct.unpack_from('<H', first, word)[0] + 0x1234) % 0x10000)
    paths = [os.path.join(folder, name) for name in ('FIRST.EXE', 'SECOND.EXE')]
    for path, image in zip(paths, (first, second)):
        with open(path, 'wb') as out:
            out.write(fixtures.program(bytes(image), [(word % 16, word // 16) for word in words]))
    return paths


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def measure(browser, url, paths):
    compare_on_page(browser, url, paths, 300)
    # The rows marked, as the map's caption counts them.
    caption = browser.script("return document.querySelector('#panel-compare .picture-caption').innerText")
    rows = re.search(r'one for (?:the 1 row|each of the ([\d,]+) rows)', caption).group(1) or '1'
    times = page_driver.call_async(browser, 'timed-toggle', 'Hide relocated words', '#panel-compare .difference-map',
                                   CLICKS, timeout=300)
    return int(rows.replace(',', '')), times


def main():
    engines, build = engines_and_build(sys.argv[1:])
    site = os.path.join(build, 'site')
    work = tempfile.mkdtemp(prefix='dravelin-kinds-bench-')
    try:
        paths = make_pair(work)
        node_modules = os.path.join(build, 'npm', 'node_modules')
        for name in engines:
            if not engine_usable(name, node_modules):
                continue
            browser = browsers.start(name, os.path.join(work, name), node_modules=node_modules)
            try:
                rows, times = measure(browser, 'file://' + site + '/index.html', paths)
            finally:
                browser.quit()
            label = {'chromium': 'Chromium', 'firefox': 'Firefox', 'webkit': 'WebKitGTK'}[name]
            print('%s %s: every row of a report of %d rows classified by two tables of %d entries: %.0f ms median, '
                  '%.0f ms worst of %d' % (label, browser.version, rows, ENTRIES, median(times), max(times), len(times)),
                  flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
