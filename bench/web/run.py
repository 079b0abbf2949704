#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
# The browser benchmark of the web build: tresk in Chromium, Firefox and
# WebKit, through the page's own runner (engine/runner.js and programs.js of a
# built site, on harness.html opened from disk), against each engine's
# read floor.
#
#   /usr/bin/python3 bench/web/run.py [WEB_BUILD] [--engines chromium,firefox,webkit]
#
# WEB_BUILD (default build-web) must be built (the web preset). The
# engines are started by tests/web/browsers.py: Debian's chromium,
# chromium-driver, python3-selenium, firefox-esr, webkit2gtk-driver and
# xvfb, and for Firefox puppeteer-core in WEB_BUILD/npm/node_modules
# (`npm ci` of tests/web/package.json there); an engine the machine lacks
# is said and left out. It needs about 2.5 GiB of disk in the temporary
# folder (removed at the end). Per engine it prints:
# - the floor: both of two identical 256 MiB files read in slices of 1 to
#   64 MiB, by a worker with FileReaderSync, by a worker awaiting each
#   slice's arrayBuffer(), and by the page awaiting each; the fastest
#   that the engine allows counts (WebKit lets no worker of a page opened
#   from disk read a picked file, so there the page reads, as the
#   runner's file system has it do);
# - tresk on the same pair with read-ahead windows of 8 to 64 MiB, and
#   its ratio to the floor: the runner's default window and the fastest
#   floor, run in turns;
# - the proportional set size of the processes that hold the page and its
#   workers (Chromium's renderer, Firefox's content processes, WebKit's
#   web process) before and at its peak while tresk compares the 256 MiB
#   pair and two identical 1 GiB files, with the default window, the
#   smallest and the largest, each run in a browser started for it.
# Each time is the best of five runs. Not a test: it prints and exits 0.
import base64
import os
import shutil
import sys
import tempfile
import threading
import time

MiB = 1 << 20
TREE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ENGINES = ['chromium', 'firefox', 'webkit']
FLOOR_WAYS = ['worker-sync', 'worker-async', 'page']
FLOOR_BLOCKS = [1, 8, 32, 64]
WINDOWS = [8, 16, 32, 64]
RUNS = 5  # the best of this many counts


def make_pair(folder, name, size):
    first = os.path.join(folder, name + '1')
    with open('/dev/urandom', 'rb') as random, open(first, 'wb') as out:
        for _ in range(size // (16 * MiB)):
            out.write(random.read(16 * MiB))
    second = os.path.join(folder, name + '2')
    shutil.copyfile(first, second)
    return [first, second]


sys.path.insert(0, os.path.join(TREE, 'tests', 'web'))
import browsers  # noqa: E402
import page_driver  # noqa: E402


def holds_page(engine, pid):
    """Whether the process holds the page and its workers: Chromium's
    renderer, a Firefox content process, WebKit's web process."""
    try:
        with open('/proc/%d/cmdline' % pid, 'rb') as f:
            # A Chromium renderer rewrites its command line as one string.
            words = f.read().replace(b'\0', b' ').split()
    except OSError:
        return False
    if engine == 'chromium':
        return b'--type=renderer' in words and b'--top-chrome-webui' not in words
    if engine == 'firefox':
        return b'-contentproc' in words and words[-1:] == [b'tab']
    return words[:1] != [] and words[0].endswith(b'/WebKitWebProcess')


def page_kib(browser):
    return browsers.resident_kib([pid for pid in browser.pids() if holds_page(browser.engine, pid)])


class Page:
    def __init__(self, browser, url):
        self.browser = browser
        self.url = url

    def pick(self, files):
        self.browser.get(self.url)
        for slot, path in zip(['first', 'second'], files):
            self.browser.find('#' + slot).pick(path)

    def call(self, name, *args):
        return self.browser.async_script(
            'const done = arguments[arguments.length - 1];'
            'Harness[arguments[0]].apply(null, arguments[1]).then(done);', name, list(args))

    def tresk(self, files, window=None, pick=True):
        if pick:
            self.pick(files)
        result = self.call('run', 'tresk', ['a', 'b'], ['a', 'b'], window)
        if result.get('status') != 0 or base64.b64decode(result['output']).count(b'\n') != 6:
            sys.exit('bench: tresk did not report two identical files in %s: %r'
                     % (self.browser.engine, result))
        return result['seconds']

    def floor(self, files, way, block):
        """Seconds to read both files this way, or None where the engine refuses it."""
        self.pick(files)
        result = self.call('readFloor', way, block)
        if 'failure' in result:
            return None
        if result['bytes'] != sum(os.path.getsize(f) for f in files):
            sys.exit('bench: the floor read %r bytes in %s' % (result['bytes'], self.browser.engine))
        return result['seconds']


def best(runs, measure):
    times = [measure() for _ in range(runs)]
    return None if None in times else min(times)


def peak_while(browser, action):
    """The page's processes' resident size before `action` and at its peak during it."""
    before = page_kib(browser)
    peak = [before]
    running = [True]

    def sample():
        while running[0]:
            peak[0] = max(peak[0], page_kib(browser))
            time.sleep(0.02)
    sampler = threading.Thread(target=sample)
    sampler.start()
    try:
        action()
    finally:
        running[0] = False
        sampler.join()
    return before, peak[0]


def measure(browser, page, pair):
    label = {'chromium': 'Chromium', 'firefox': 'Firefox', 'webkit': 'WebKitGTK'}[browser.engine]
    print('%s %s, two identical 256 MiB files, best of %d runs' % (label, browser.version, RUNS), flush=True)
    floors = {}
    for way in FLOOR_WAYS:
        for block in FLOOR_BLOCKS:
            seconds = best(RUNS, lambda: page.floor(pair, way, block * MiB))
            if seconds is None:
                print('  floor, %-12s slices of %2d MiB: refused' % (way, block), flush=True)
                break
            floors[(way, block)] = seconds
            print('  floor, %-12s slices of %2d MiB: %.3f s' % (way, block, seconds), flush=True)
    floor_way = min(floors, key=floors.get)
    floor = floors[floor_way]
    for window in WINDOWS:
        seconds = best(RUNS, lambda: page.tresk(pair, window * MiB))
        print('  tresk, read-ahead window of %2d MiB:       %.3f s  (%.2f x the floor)'
              % (window, seconds, seconds / floor), flush=True)
    # The ratio from runs of the fastest floor and of tresk with the
    # runner's default window taken in turns, so that both meet the same
    # load of the machine.
    floor, seconds = [min(times) for times in zip(*[
        (page.floor(pair, floor_way[0], floor_way[1] * MiB), page.tresk(pair))
        for _ in range(RUNS)])]
    print('%s: tresk / floor (default window; floor %s, %d MiB, in turns): %.2f (%.3f s / %.3f s)'
          % (label, floor_way[0], floor_way[1], seconds / floor, seconds, floor), flush=True)
    return label


def measure_memory(label, start, url, pair, large):
    """Each run in a browser of its own, so that what one run leaves for
    the collector does not count in the next one's figures."""
    for size, files, window in [('256 MiB', pair, None), ('1 GiB', large, None),
                                ('1 GiB', large, WINDOWS[0]), ('1 GiB', large, WINDOWS[-1])]:
        browser = start()
        try:
            page = Page(browser, url)
            page.pick(files)
            before, peak = peak_while(browser, lambda: page.tresk(files, window and window * MiB,
                                                                  pick=False))
        finally:
            browser.quit()
        print('%s: page processes\' memory, two identical %s files, %s: %d MiB before, '
              '%d MiB at the peak' % (label, size, '%d MiB windows' % window if window else
                                      'default window', before // 1024, peak // 1024), flush=True)


def compare_on_page(browser, url, paths, timeout):
    """tresk run on the pair in the Compare tool of the page at url, to its end."""
    browser.get(url)
    page_driver.pick(browser, 'First file', paths[0])
    page_driver.pick(browser, 'Second file', paths[1])
    page_driver.clear_message(browser)
    page_driver.control(browser, 'Run').click()
    if not page_driver.wait_for_end(browser, timeout).startswith('Done'):
        sys.exit('bench: tresk did not end on the pair in %s' % browser.engine)


def engines_and_build(arguments):
    """The engines a benchmark's command line asks for (--engines a,b, all
    by default) and the web build it names (build-web by default)."""
    arguments = list(arguments)
    engines = ENGINES
    if '--engines' in arguments:
        at = arguments.index('--engines')
        engines = arguments[at + 1].split(',')
        del arguments[at:at + 2]
    if any(name not in ENGINES for name in engines):
        sys.exit('bench: engines are %s' % ', '.join(ENGINES))
    build = os.path.abspath(arguments[0] if arguments else os.path.join(TREE, 'build-web'))
    if not os.path.exists(os.path.join(build, 'site', 'programs.js')):
        sys.exit('bench: %s/site/programs.js is missing: build the web tree first' % build)
    return engines, build


def engine_usable(name, node_modules):
    """Whether this machine has what the engine needs; says what it lacks
    if not."""
    lacking = browsers.missing(name)
    if name == 'firefox' and not os.path.isdir(os.path.join(node_modules, 'puppeteer-core')):
        lacking.append('puppeteer-core in %s (npm ci)' % node_modules)
    if lacking:
        print('%s: skipped, the machine lacks %s' % (name, ', '.join(lacking)), flush=True)
    return not lacking


def main():
    engines, build = engines_and_build(sys.argv[1:])
    work = tempfile.mkdtemp(prefix='dravelin-web-bench-')
    try:
        site = os.path.join(work, 'site')
        os.mkdir(site)
        os.mkdir(os.path.join(site, 'engine'))
        for name in ['programs.js', 'engine/runner.js']:
            shutil.copy(os.path.join(build, 'site', name), os.path.join(site, name))
        for name in ['harness.html', 'harness.js']:
            shutil.copy(os.path.join(TREE, 'bench', 'web', name), site)
        pair = make_pair(work, 'mid', 256 * MiB)
        large = make_pair(work, 'large', 1024 * MiB)
        node_modules = os.path.join(build, 'npm', 'node_modules')
        for name in engines:
            if not engine_usable(name, node_modules):
                continue
            url = 'file://' + site + '/harness.html'

            def start():
                return browsers.start(name, work, node_modules=node_modules)
            browser = start()
            try:
                label = measure(browser, Page(browser, url), pair)
            finally:
                browser.quit()
            measure_memory(label, start, url, pair, large)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
