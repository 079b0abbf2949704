#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
# The browser benchmark of the web build: tresk in headless Chromium,
# through the page's own runner (runner.js and programs.js of a built
# site, on harness.html), against the browser's read floor.
#
#   /usr/bin/python3 bench/web/run.py [WEB_BUILD]
#
# WEB_BUILD (default build-web) must be built (cmake/web.cmake). Needs
# Debian's chromium, chromium-driver and python3-selenium, and about
# 2.5 GiB of disk in the temporary folder (removed at the end). Prints:
# - the floor: a worker that only reads two identical 256 MiB files
#   through FileReaderSync slices, for several block sizes (the fastest
#   counts);
# - tresk on the same pair for several read-ahead windows of the
#   runner's file system, and with its default one, as a ratio to the
#   floor;
# - the renderer's resident size (the page and its workers share that
#   process) before and at its peak while tresk compares the 256 MiB pair
#   and two identical 1 GiB files, with the default window and each of
#   the others.
# Each time is the best of three runs. Not a test: it prints and exits 0.
import base64
import os
import shutil
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

MiB = 1 << 20
TREE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def make_pair(folder, name, size):
    first = os.path.join(folder, name + '1')
    with open('/dev/urandom', 'rb') as random, open(first, 'wb') as out:
        for _ in range(size // (16 * MiB)):
            out.write(random.read(16 * MiB))
    second = os.path.join(folder, name + '2')
    shutil.copyfile(first, second)
    return [first, second]


def start_browser(profile):
    options = webdriver.ChromeOptions()
    for argument in ['--headless=new', '--disable-gpu', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--user-data-dir=' + profile]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    driver.set_script_timeout(900)
    return driver


def renderer_kib(driver_pid):
    """The summed resident size of the pages' renderer processes under chromedriver."""
    parents = {}
    for pid in os.listdir('/proc'):
        try:
            with open('/proc/%s/stat' % pid) as f:
                parents[int(pid)] = int(f.read().rsplit(')', 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            pass
    total = 0
    for pid in parents:
        ancestor = parents.get(pid)
        while ancestor and ancestor != driver_pid:
            ancestor = parents.get(ancestor)
        if ancestor != driver_pid:
            continue
        try:
            # A renderer rewrites its command line as one string.
            with open('/proc/%d/cmdline' % pid, 'rb') as f:
                words = f.read().replace(b'\0', b' ').split()
            if b'--type=renderer' not in words or b'--top-chrome-webui' in words:
                continue
            with open('/proc/%d/status' % pid) as f:
                for line in f:
                    if line.startswith('VmRSS:'):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


class Page:
    def __init__(self, driver, url):
        self.driver = driver
        self.url = url

    def pick(self, files):
        self.driver.get(self.url)
        for slot, path in zip(['first', 'second'], files):
            self.driver.find_element(By.ID, slot).send_keys(path)

    def tresk(self, files, window=None, pick=True):
        if pick:
            self.pick(files)
        result = self.driver.execute_async_script(
            'var done = arguments[arguments.length - 1];'
            'runHarness("tresk", ["a", "b"], ["a", "b"], arguments[0]).then(done);', window)
        if result.get('status') != 0 or base64.b64decode(result['output']).count(b'\n') != 6:
            sys.exit('bench: tresk did not report two identical files: %r' % result)
        return result['seconds']

    def floor(self, files, block):
        self.pick(files)
        return self.driver.execute_async_script(
            'var done = arguments[arguments.length - 1];'
            'readFloor(arguments[0]).then(done);', block)['seconds']


def best(runs, measure):
    return min(measure() for _ in range(runs))


def peak_while(driver_pid, action):
    """The renderers' resident size before `action` and at its peak during it."""
    before = renderer_kib(driver_pid)
    peak = [before]
    running = [True]

    def sample():
        while running[0]:
            peak[0] = max(peak[0], renderer_kib(driver_pid))
            time.sleep(0.02)
    sampler = threading.Thread(target=sample)
    sampler.start()
    try:
        action()
    finally:
        running[0] = False
        sampler.join()
    return before, peak[0]


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TREE, 'build-web'))
    if not os.path.exists(os.path.join(build, 'site', 'programs.js')):
        sys.exit('bench: %s/site/programs.js is missing: build the web tree first' % build)
    work = tempfile.mkdtemp(prefix='dravelin-web-bench-')
    driver = None
    try:
        site = os.path.join(work, 'site')
        os.mkdir(site)
        for name in ['programs.js', 'runner.js']:
            shutil.copy(os.path.join(build, 'site', name), site)
        for name in ['harness.html', 'harness.js']:
            shutil.copy(os.path.join(TREE, 'bench', 'web', name), site)
        pair = make_pair(work, 'mid', 256 * MiB)
        large = make_pair(work, 'large', 1024 * MiB)
        driver = start_browser(os.path.join(work, 'profile'))
        page = Page(driver, 'file://' + site + '/harness.html')
        print('Chromium %s, two identical 256 MiB files, best of 3 runs'
              % driver.capabilities.get('browserVersion', '?'))

        floors = {}
        for block in [1, 4, 8, 16, 32]:
            floors[block] = best(3, lambda: page.floor(pair, block * MiB))
            print('  floor, FileReaderSync slices of %2d MiB: %.3f s' % (block, floors[block]))
        floor_block = min(floors, key=floors.get)
        floor = floors[floor_block]
        for window in [1, 4, 8, 16]:
            seconds = best(3, lambda: page.tresk(pair, window * MiB))
            print('  tresk, read-ahead window of %2d MiB:     %.3f s  (%.2f x the floor)'
                  % (window, seconds, seconds / floor))
        seconds = best(3, lambda: page.tresk(pair))
        print('tresk / floor (default window, floor at %d MiB): %.2f (%.3f s / %.3f s)'
              % (floor_block, seconds / floor, seconds, floor))

        runs = [('256 MiB', pair, None), ('1 GiB', large, None)]
        runs += [('1 GiB', large, window) for window in [1, 4, 8, 16]]
        for label, files, window in runs:
            page.pick(files)
            before, peak = peak_while(driver.service.process.pid,
                                      lambda: page.tresk(files, window and window * MiB, pick=False))
            print('renderer resident size, two identical %s files, %s: %d MiB before, '
                  '%d MiB at the peak' % (label, '%d MiB window' % window if window else
                                          'default window', before // 1024, peak // 1024))
    finally:
        if driver:
            driver.quit()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
