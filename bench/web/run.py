#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
# The browser benchmark of the web build: tresk in Chromium, Firefox and
# WebKit, through the page's own runner (runner.js and programs.js of a
# built site, on harness.html opened from disk), against each engine's
# read floor.
#
#   /usr/bin/python3 bench/web/run.py [WEB_BUILD] [--engines chromium,firefox,webkit]
#
# WEB_BUILD (default build-web) must be built (cmake/web.cmake). Needs
# Debian's chromium, chromium-driver, python3-selenium, firefox-esr,
# webkit2gtk-driver, xvfb and xauth, node with puppeteer-core (found
# through NODE_PATH, or in WEB_BUILD/node_modules), and about 2.5 GiB of
# disk in the temporary folder (removed at the end). Per engine it prints:
# - the floor: both of two identical 256 MiB files read in slices of 1 to
#   32 MiB, by a worker with FileReaderSync, by a worker awaiting each
#   slice, and by the page awaiting each slice; the fastest that the
#   engine allows counts (WebKit lets no worker of a page from disk read a
#   picked file);
# - tresk on the same pair with read-ahead windows of 4 to 32 MiB and
#   with the runner's default, as a ratio to the floor;
# - the resident size of the processes that hold the page and its workers
#   (Chromium's renderer, Firefox's content processes, WebKit's web
#   process) before and at its peak while tresk compares the 256 MiB pair
#   and two identical 1 GiB files.
# Each time is the best of three runs. Not a test: it prints and exits 0.
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

MiB = 1 << 20
TREE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ENGINES = ['chromium', 'firefox', 'webkit']
FLOOR_WAYS = ['worker-sync', 'worker-async', 'page']
FLOOR_BLOCKS = [1, 8, 32]
WINDOWS = [4, 8, 16, 32]


def make_pair(folder, name, size):
    first = os.path.join(folder, name + '1')
    with open('/dev/urandom', 'rb') as random, open(first, 'wb') as out:
        for _ in range(size // (16 * MiB)):
            out.write(random.read(16 * MiB))
    second = os.path.join(folder, name + '2')
    shutil.copyfile(first, second)
    return [first, second]


def process_tree():
    """Each process's parent, and its command line as words."""
    parents, commands = {}, {}
    for pid in os.listdir('/proc'):
        try:
            with open('/proc/%s/stat' % pid) as f:
                parents[int(pid)] = int(f.read().rsplit(')', 1)[1].split()[1])
            with open('/proc/%s/cmdline' % pid, 'rb') as f:
                # A Chromium renderer rewrites its command line as one string.
                commands[int(pid)] = f.read().replace(b'\0', b' ').split()
        except (OSError, ValueError, IndexError):
            pass
    return parents, commands


def resident_kib(root, holds_page):
    """The summed resident size of the processes under `root` for which
    holds_page(command words) is true."""
    parents, commands = process_tree()
    total = 0
    for pid, words in commands.items():
        ancestor = parents.get(pid)
        while ancestor and ancestor != root:
            ancestor = parents.get(ancestor)
        if ancestor != root or not holds_page(words):
            continue
        try:
            with open('/proc/%d/status' % pid) as f:
                for line in f:
                    if line.startswith('VmRSS:'):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


class SeleniumEngine:
    """Chromium or WebKitGTK through selenium."""

    def __init__(self, name, profile):
        from selenium import webdriver
        self.name = name
        if name == 'chromium':
            from selenium.webdriver.chrome.service import Service
            options = webdriver.ChromeOptions()
            for argument in ['--headless=new', '--disable-gpu', '--no-first-run',
                             '--disable-background-networking', '--disable-component-update',
                             '--disable-sync', '--user-data-dir=' + profile]:
                options.add_argument(argument)
            if os.geteuid() == 0:
                options.add_argument('--no-sandbox')
            self.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'),
                                           options=options)
        else:
            options = webdriver.WebKitGTKOptions()
            options.binary_location = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'
            options.add_argument('--automation')
            self.driver = webdriver.WebKitGTK(options=options)
        self.driver.set_script_timeout(900)
        self.version = self.driver.capabilities.get('browserVersion', '?')
        self.root = self.driver.service.process.pid

    def holds_page(self, words):
        if self.name == 'chromium':
            return b'--type=renderer' in words and b'--top-chrome-webui' not in words
        return any(word.endswith(b'WebKitWebProcess') for word in words[:1])

    def goto(self, url):
        self.driver.get(url)

    def upload(self, slot, path):
        from selenium.webdriver.common.by import By
        self.driver.find_element(By.ID, slot).send_keys(path)

    def call(self, name, *args):
        return self.driver.execute_async_script(
            'var done = arguments[arguments.length - 1];'
            'window[arguments[0]].apply(null, arguments[1]).then(done);', name, list(args))

    def quit(self):
        self.driver.quit()


class FirefoxEngine:
    """Firefox ESR through firefox_driver.js (puppeteer-core, WebDriver BiDi)."""

    def __init__(self, build):
        environment = dict(os.environ)
        modules = [p for p in [environment.get('NODE_PATH'), os.path.join(build, 'node_modules')] if p]
        environment['NODE_PATH'] = os.pathsep.join(modules)
        self.name = 'firefox'
        self.process = subprocess.Popen(
            ['node', os.path.join(TREE, 'bench', 'web', 'firefox_driver.js')],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=environment, text=True)
        hello = self.answer()
        self.version = hello['version']
        self.root = hello['pid']

    def answer(self):
        line = self.process.stdout.readline()
        if not line:
            sys.exit('bench: the Firefox driver ended')
        message = json.loads(line)
        if 'error' in message:
            sys.exit('bench: Firefox: ' + message['error'])
        return message

    def send(self, request):
        self.process.stdin.write(json.dumps(request) + '\n')
        self.process.stdin.flush()
        return self.answer()

    def holds_page(self, words):
        return b'-contentproc' in words and b'tab' in words

    def goto(self, url):
        self.send({'goto': url})

    def upload(self, slot, path):
        self.send({'upload': slot, 'path': path})

    def call(self, name, *args):
        return self.send({'call': name, 'args': list(args)})['value']

    def quit(self):
        self.process.stdin.close()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Page:
    def __init__(self, engine, url):
        self.engine = engine
        self.url = url

    def pick(self, files):
        self.engine.goto(self.url)
        for slot, path in zip(['first', 'second'], files):
            self.engine.upload(slot, path)

    def tresk(self, files, window=None, pick=True):
        if pick:
            self.pick(files)
        result = self.engine.call('runHarness', 'tresk', ['a', 'b'], ['a', 'b'], window)
        if result.get('status') != 0 or base64.b64decode(result['output']).count(b'\n') != 6:
            sys.exit('bench: tresk did not report two identical files in %s: %r'
                     % (self.engine.name, result))
        return result['seconds']

    def floor(self, files, way, block):
        """Seconds to read both files this way, or None where the engine refuses it."""
        self.pick(files)
        result = self.engine.call('readFloor', way, block)
        if 'failure' in result:
            return None
        if result['bytes'] != sum(os.path.getsize(f) for f in files):
            sys.exit('bench: the floor read %r bytes in %s' % (result['bytes'], self.engine.name))
        return result['seconds']


def best(runs, measure):
    times = [measure() for _ in range(runs)]
    return None if None in times else min(times)


def peak_while(engine, action):
    """The page's processes' resident size before `action` and at its peak during it."""
    before = resident_kib(engine.root, engine.holds_page)
    peak = [before]
    running = [True]

    def sample():
        while running[0]:
            peak[0] = max(peak[0], resident_kib(engine.root, engine.holds_page))
            time.sleep(0.02)
    sampler = threading.Thread(target=sample)
    sampler.start()
    try:
        action()
    finally:
        running[0] = False
        sampler.join()
    return before, peak[0]


def start_engine(name, build, profile):
    if name == 'firefox':
        return FirefoxEngine(build)
    return SeleniumEngine(name, profile)


def measure(engine, page, pair, large):
    label = {'chromium': 'Chromium', 'firefox': 'Firefox', 'webkit': 'WebKitGTK'}[engine.name]
    print('%s %s, two identical 256 MiB files, best of 3 runs' % (label, engine.version), flush=True)
    floors = {}
    for way in FLOOR_WAYS:
        for block in FLOOR_BLOCKS:
            seconds = best(3, lambda: page.floor(pair, way, block * MiB))
            if seconds is None:
                print('  floor, %-12s slices of %2d MiB: refused' % (way, block), flush=True)
                break
            floors[(way, block)] = seconds
            print('  floor, %-12s slices of %2d MiB: %.3f s' % (way, block, seconds), flush=True)
    floor_way = min(floors, key=floors.get)
    floor = floors[floor_way]
    for window in WINDOWS:
        seconds = best(3, lambda: page.tresk(pair, window * MiB))
        print('  tresk, read-ahead window of %2d MiB:       %.3f s  (%.2f x the floor)'
              % (window, seconds, seconds / floor), flush=True)
    seconds = best(3, lambda: page.tresk(pair))
    print('%s: tresk / floor (default window; floor %s, %d MiB): %.2f (%.3f s / %.3f s)'
          % (label, floor_way[0], floor_way[1], seconds / floor, seconds, floor), flush=True)
    for size, files in [('256 MiB', pair), ('1 GiB', large)]:
        page.pick(files)
        before, peak = peak_while(engine, lambda: page.tresk(files, pick=False))
        print('%s: page processes\' resident size, two identical %s files: %d MiB before, '
              '%d MiB at the peak' % (label, size, before // 1024, peak // 1024), flush=True)


def main():
    arguments = sys.argv[1:]
    engines = ENGINES
    if '--engines' in arguments:
        at = arguments.index('--engines')
        engines = arguments[at + 1].split(',')
        del arguments[at:at + 2]
    if any(name not in ENGINES for name in engines):
        sys.exit('bench: engines are %s' % ', '.join(ENGINES))
    # WebKitGTK's browser has no headless mode: it needs a display.
    if 'webkit' in engines and not os.environ.get('DISPLAY'):
        os.execvp('xvfb-run', ['xvfb-run', '-a', sys.executable] + sys.argv)
    build = os.path.abspath(arguments[0] if arguments else os.path.join(TREE, 'build-web'))
    if not os.path.exists(os.path.join(build, 'site', 'programs.js')):
        sys.exit('bench: %s/site/programs.js is missing: build the web tree first' % build)
    work = tempfile.mkdtemp(prefix='dravelin-web-bench-')
    try:
        site = os.path.join(work, 'site')
        os.mkdir(site)
        for name in ['programs.js', 'runner.js']:
            shutil.copy(os.path.join(build, 'site', name), site)
        for name in ['harness.html', 'harness.js']:
            shutil.copy(os.path.join(TREE, 'bench', 'web', name), site)
        pair = make_pair(work, 'mid', 256 * MiB)
        large = make_pair(work, 'large', 1024 * MiB)
        for name in engines:
            engine = start_engine(name, build, os.path.join(work, 'profile-' + name))
            try:
                measure(engine, Page(engine, 'file://' + site + '/harness.html'), pair, large)
            finally:
                engine.quit()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
