#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
# The Compare tool's byte view in Chromium, Firefox and WebKit: how long
# Next difference takes to show its rows, on the page itself (index.html
# of a built site, opened from disk) after tresk has compared two sparse
# files of 3.9 GiB that differ at 101 places spread over them, each a row
# of the report and each jump to a part of the files not read before.
#
#   /usr/bin/python3 bench/web/byte_view.py [WEB_BUILD] [--engines chromium,firefox,webkit]
#
# WEB_BUILD (default build-web) must be built (cmake/web.cmake); the
# engines are started as run.py starts them (tests/web/browsers.py). The
# pair takes a few KiB of disk in the temporary folder, as sparse files.
# Per engine it prints, over 50 jumps, the median and the worst time from
# the click on Next difference to the rows in the page (both grids holding
# the difference's bytes) and to the next frame after them, and the
# proportional set size of the page's processes before the jumps and
# after them. Not a test: it prints and exits 0.
import os
import shutil
import sys
import tempfile
import time

TREE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TREE, 'tests', 'web'))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402
from run import engine_usable, engines_and_build, page_kib  # noqa: E402

SIZE = (39 << 30) // 10 // 16 * 16
PLACES = 101
JUMPS = 50

# Next difference clicked once for each offset of arguments[0], each time
# waiting for that offset's byte to be current in both grids, then for the
# next frame; gives for each jump the milliseconds to the rows and to the
# frame, or null for a jump that showed nothing in 10 s.
TIMED_JUMPS = '''
const [wanted, done] = arguments;
const grids = ['File1 bytes', 'File2 bytes'].map((name) => Array.from(document.querySelectorAll('[role=region]'))
    .find((e) => e.getAttribute('aria-label') === name).querySelector('[role=grid]'));
const next = Array.from(document.querySelectorAll('button')).find((b) => b.textContent === 'Next difference');
const at = (grid) => {
    const cell = grid.querySelector('[role=gridcell][aria-current=true]');
    return cell && (Number(cell.closest('[role=row]').getAttribute('aria-rowindex')) - 1) * 16 +
        Number(cell.getAttribute('aria-colindex')) - 2;
};
const times = [];
const jump = (n) => {
    if (n === wanted.length)
        return done(times);
    const started = performance.now();
    let seen = false;
    const look = () => {
        const here = grids.every((grid) => at(grid) === wanted[n]);
        if (seen || !(here || performance.now() - started > 10000))
            return;
        seen = true;
        observer.disconnect();
        clearInterval(timer);
        if (!here)
            return done(times.concat([null]));
        const rows = performance.now() - started;
        requestAnimationFrame(() => setTimeout(() => {
            times.push([rows, performance.now() - started]);
            jump(n + 1);
        }, 0));
    };
    const observer = new MutationObserver(look);
    grids.forEach((grid) => observer.observe(grid, { subtree: true, childList: true, attributes: true, characterData: true }));
    const timer = setInterval(look, 100);
    next.click();
    look();
};
jump(0);'''


def make_pair(folder):
    """Two sparse files, the second's byte changed at PLACES places by +1
    and +2 in turn, so that each is a row; the places' offsets."""
    paths = [os.path.join(folder, name) for name in ('first.bin', 'second.bin')]
    places = [n * (SIZE // PLACES) + n % 16 for n in range(PLACES)]
    for k, path in enumerate(paths):
        with open(path, 'wb') as out:
            out.truncate(SIZE)
            for n, place in enumerate(places):
                out.seek(place)
                out.write(bytes([0x41 + (1 + n % 2 if k else 0)]))
    return paths, places


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def measure(browser, url, paths, places):
    browser.get(url)
    browser.find('#compare-first').pick(paths[0])
    browser.find('#compare-second').pick(paths[1])
    browser.script("document.querySelector('#panel-compare .message').textContent = ''")
    browser.find('#panel-compare .run').click()
    deadline = time.time() + 900
    while not browser.script("return document.querySelector('#panel-compare .message').textContent").startswith('Done'):
        if time.time() > deadline:
            sys.exit('bench: tresk did not end on the pair in %s' % browser.engine)
        time.sleep(0.2)
    time.sleep(2)
    before = page_kib(browser)
    times = browser.async_script(TIMED_JUMPS, places[:JUMPS], timeout=900)
    if len(times) != JUMPS or None in times:
        sys.exit('bench: jump %d showed nothing in 10 s in %s' % (len(times), browser.engine))
    time.sleep(1)
    after = page_kib(browser)
    return times, before, after


def main():
    engines, build = engines_and_build(sys.argv[1:])
    site = os.path.join(build, 'site')
    work = tempfile.mkdtemp(prefix='dravelin-byte-view-bench-')
    try:
        paths, places = make_pair(work)
        node_modules = os.path.join(build, 'npm', 'node_modules')
        for name in engines:
            if not engine_usable(name, node_modules):
                continue
            browser = browsers.start(name, os.path.join(work, name), node_modules=node_modules)
            try:
                times, before, after = measure(browser, 'file://' + site + '/index.html', paths, places)
            finally:
                browser.quit()
            rows, frames = [t[0] for t in times], [t[1] for t in times]
            label = {'chromium': 'Chromium', 'firefox': 'Firefox', 'webkit': 'WebKitGTK'}[name]
            print('%s %s, %d jumps by Next difference on two %.1f GiB files: to the rows %.1f ms median, '
                  '%.1f ms worst; to the next frame %.1f ms median, %.1f ms worst; the page\'s processes '
                  '%d MiB before the jumps, %d MiB after'
                  % (label, browser.version, JUMPS, SIZE / 2 ** 30, median(rows), max(rows), median(frames),
                     max(frames), before // 1024, after // 1024), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
