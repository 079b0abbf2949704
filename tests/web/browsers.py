# SPDX-License-Identifier: BSD-2-Clause
"""The three browser engines the page is tested in, behind one small
interface, all from Debian's packages and the npm registry (none downloads
a browser):

  chromium  /usr/bin/chromium, headless, through chromedriver (selenium);
  webkit    WebKitGTK's MiniBrowser (--automation) through WebKitWebDriver
            (selenium), on an Xvfb display of its own: it has no
            headless mode;
  firefox   /usr/bin/firefox-esr, headless, over WebDriver BiDi through
            puppeteer-core (tests/web/firefox_bridge.js, talked to by
            lines of JSON over a pipe; Debian has no geckodriver).

    browser = browsers.start('webkit', work_folder, node_modules=None)
    browser.get(url)
    button = browser.find('#compare-first')        # an Element
    button.pick('/path/to/file')                   # fills a file input
    value = browser.script('return arguments[0].value', element)
    value = browser.async_script('arguments[0](42)', timeout=600)
    browser.pids()                                 # the browser's processes
    browser.quit()

What a driver cannot do is None or False rather than an error:
browser.console() and browser.requests() return None where the driver
does not report them, browser.drop_files() and browser.zoom() False.
node_modules is the folder `npm ci` filled from tests/web/package.json
(Firefox needs it; default build-web/npm/node_modules).
"""
import json
import os
import subprocess
import tempfile

ENGINES = ('chromium', 'firefox', 'webkit')
HERE = os.path.dirname(os.path.abspath(__file__))
MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'


def missing(engine):
    """What this machine lacks to start engine (a list of Debian or npm
    packages), empty when it can."""
    need = {'chromium': [('/usr/bin/chromium', 'chromium'), ('/usr/bin/chromedriver', 'chromium-driver')],
            'webkit': [('/usr/bin/WebKitWebDriver', 'webkit2gtk-driver'), (MINIBROWSER, 'webkit2gtk-driver'),
                       ('/usr/bin/Xvfb', 'xvfb')],
            'firefox': [('/usr/bin/firefox-esr', 'firefox-esr')]}.get(engine)
    if need is None:
        return ['an engine named %s' % engine]
    lacking = [package for path, package in need if not os.path.exists(path)]
    if engine != 'firefox':
        try:
            __import__('selenium')
        except ImportError:
            lacking.append('python3-selenium')
    return sorted(set(lacking))


def descendants(root):
    """root and every process under it, from /proc."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open('/proc/%s/stat' % entry) as stat:
                    parent = int(stat.read().rsplit(')', 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def resident_kib(pids):
    """The summed proportional set size (each shared page counted once in
    all) of the processes, in KiB."""
    total = 0
    for pid in pids:
        try:
            with open('/proc/%d/smaps_rollup' % pid) as rollup:
                for line in rollup:
                    if line.startswith('Pss:'):
                        total += int(line.split()[1])
                        break
        except OSError:
            pass
    return total


def cpu_seconds(pids):
    """The processor time the processes have used so far, user and system."""
    ticks = os.sysconf('SC_CLK_TCK')
    total = 0
    for pid in pids:
        try:
            with open('/proc/%d/stat' % pid) as stat:
                fields = stat.read().rsplit(')', 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return total / ticks


# An element's property of that name where it has one of a plain value,
# else its attribute, as WebDriver's Get Element Attribute reads it.
ATTRIBUTE = '''
const element = arguments[0], name = arguments[1];
if (name in element && !['function', 'object'].includes(typeof element[name]))
    return String(element[name]);
return element.getAttribute(name);'''


class Browser:
    engine = None
    version = ''

    def pids(self):
        return descendants(self.root_pid())

    def console(self):
        return None

    def requests(self):
        return None

    def drop_files(self, element, x, y, paths):
        return False

    def zoom(self, width, height, scale):
        return False


# ---- selenium: Chromium and WebKit ----------------------------------------

class SeleniumElement:
    def __init__(self, browser, element):
        self.browser, self.element = browser, element

    def __eq__(self, other):
        return isinstance(other, SeleniumElement) and self.element == other.element

    def click(self):
        self.element.click()

    def type(self, text):
        self.element.send_keys(text)

    def pick(self, path):
        self.element.send_keys(path)

    def clear(self):
        self.element.clear()

    def attribute(self, name):
        return self.browser.script(ATTRIBUTE, self, name)

    def shown(self):
        return self.element.is_displayed()

    def enabled(self):
        return self.element.is_enabled()

    def selected(self):
        return self.element.is_selected()

    def text(self):
        return self.element.text

    def name(self):
        return self.element.accessible_name

    def size(self):
        return self.element.size


class SeleniumBrowser(Browser):
    def __init__(self, engine, driver, root, display=None):
        self.engine, self.driver, self.root, self.display = engine, driver, root, display
        self.version = driver.capabilities.get('browserVersion', '?')
        driver.set_script_timeout(900)

    def root_pid(self):
        return self.root

    def _in(self, value):
        if isinstance(value, SeleniumElement):
            return value.element
        if isinstance(value, (list, tuple)):
            return [self._in(v) for v in value]
        return value

    def _out(self, value):
        from selenium.webdriver.remote.webelement import WebElement
        if isinstance(value, WebElement):
            return SeleniumElement(self, value)
        if isinstance(value, list):
            return [self._out(v) for v in value]
        return value

    def get(self, url):
        self.driver.get(url)

    def script(self, body, *args):
        return self._out(self.driver.execute_script(body, *map(self._in, args)))

    def async_script(self, body, *args, timeout=900):
        self.driver.set_script_timeout(timeout)
        return self._out(self.driver.execute_async_script(body, *map(self._in, args)))

    def find(self, css):
        return self._out(self.driver.find_element('css selector', css))

    def focused(self):
        return self._out(self.driver.switch_to.active_element)

    def press(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        names = {'Tab': Keys.TAB, 'Enter': Keys.ENTER, 'Space': Keys.SPACE, 'ArrowRight': Keys.ARROW_RIGHT,
                 'ArrowLeft': Keys.ARROW_LEFT, 'ArrowUp': Keys.ARROW_UP, 'ArrowDown': Keys.ARROW_DOWN,
                 'End': Keys.END, 'Home': Keys.HOME, 'PageUp': Keys.PAGE_UP, 'PageDown': Keys.PAGE_DOWN,
                 'F6': Keys.F6}
        chain = ActionChains(self.driver)
        for key in keys:
            if key.startswith('Shift+'):
                chain = chain.key_down(Keys.SHIFT).send_keys(names[key[6:]]).key_up(Keys.SHIFT)
            else:
                chain = chain.send_keys(names[key])
        chain.perform()

    def type_keys(self, text):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).send_keys(text).perform()

    def point(self, element, x, y, click=False):
        """The mouse to (x, y) CSS px from element's top left corner."""
        from selenium.webdriver.common.action_chains import ActionChains
        size = element.size()
        chain = ActionChains(self.driver).move_to_element_with_offset(
            element.element, int(x - size['width'] / 2), int(y - size['height'] / 2))
        if click:
            chain = chain.click()
        chain.perform()

    def wheel(self, element, delta_y):
        """The mouse wheel turned by delta_y CSS px over element's middle."""
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
        ActionChains(self.driver).scroll_from_origin(ScrollOrigin.from_element(element.element), 0, delta_y).perform()

    def window(self, width, height):
        self.driver.set_window_size(width, height)

    def screenshot(self, path):
        self.driver.save_screenshot(path)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            if self.display:
                self.display.terminate()
                self.display.wait()


class Chromium(SeleniumBrowser):
    def __init__(self, work, downloads):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for argument in ('--headless=new', '--disable-gpu', '--no-first-run',
                         '--disable-background-networking', '--disable-component-update',
                         '--disable-sync', '--disable-quic', '--window-size=1100,900',
                         '--user-data-dir=' + tempfile.mkdtemp(dir=work)):
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        options.add_experimental_option('prefs', {'download.default_directory': downloads,
                                                  'download.prompt_for_download': False})
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL', 'performance': 'ALL'})
        driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        super().__init__('chromium', driver, driver.service.process.pid)
        driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
        # What a user grants when the page asks to copy; it lets the test
        # read the clipboard back.
        driver.execute_cdp_cmd('Browser.grantPermissions',
                               {'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})
        self._log = []

    def _take_logs(self):
        for entry in self.driver.get_log('browser'):
            self._log.append(('console', {'level': entry['level'], 'text': entry['message']}))
        for entry in self.driver.get_log('performance'):
            event = json.loads(entry['message'])['message']
            if event['method'] != 'Network.requestWillBeSent':
                continue
            if event['params'].get('documentURL', '').startswith(('chrome:', 'about:')):
                continue  # the browser's own pages, such as the first tab's
            self._log.append(('request', event['params']['request']['url']))

    def console(self):
        self._take_logs()
        lines = [entry for kind, entry in self._log if kind == 'console']
        self._log = [e for e in self._log if e[0] != 'console']
        return [line for line in lines if line['level'] in ('SEVERE', 'WARNING')]

    def requests(self):
        self._take_logs()
        urls = [entry for kind, entry in self._log if kind == 'request']
        self._log = [e for e in self._log if e[0] != 'request']
        return urls

    def drop_files(self, element, x, y, paths):
        """Drags paths from outside the browser and drops them at (x, y),
        in the page's CSS px, as the system's file manager does."""
        drag = {'items': [], 'files': paths, 'dragOperationsMask': 1}
        for kind in ('dragEnter', 'dragOver', 'drop'):
            self.driver.execute_cdp_cmd('Input.dispatchDragEvent', {'type': kind, 'x': x, 'y': y, 'data': drag})
        return True

    def zoom(self, width, height, scale):
        if width is None:
            self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        else:
            self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                        {'width': width, 'height': height, 'deviceScaleFactor': scale,
                                         'mobile': False})
        return True


class WebKit(SeleniumBrowser):
    def __init__(self, work):
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options
        # A display of its own: MiniBrowser has no headless mode.
        display = subprocess.Popen(['Xvfb', '-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        number = display.stdout.readline().decode().strip()
        if not number:
            display.kill()
            raise RuntimeError('Xvfb did not start')
        previous = os.environ.get('DISPLAY')
        os.environ['DISPLAY'] = ':' + number
        try:
            options = Options()
            options.binary_location = MINIBROWSER
            options.add_argument('--automation')
            driver = webdriver.WebKitGTK(executable_path='/usr/bin/WebKitWebDriver', options=options)
        except Exception:
            display.kill()
            raise
        finally:
            if previous is None:
                del os.environ['DISPLAY']
            else:
                os.environ['DISPLAY'] = previous
        super().__init__('webkit', driver, driver.service.process.pid, display)
        driver.set_window_size(1100, 900)


# ---- puppeteer-core: Firefox ----------------------------------------------

class BridgeElement:
    def __init__(self, browser, key):
        self.browser, self.key = browser, key

    def __eq__(self, other):
        return isinstance(other, BridgeElement) and self.browser.script(
            'return arguments[0] === arguments[1]', self, other)

    def _call(self, op, **fields):
        return self.browser.call(op, element={'element': self.key}, **fields)

    def click(self):
        self._call('click')

    def type(self, text):
        self._call('type', text=text)

    def pick(self, path):
        self._call('upload', file=path)

    def clear(self):
        self.browser.script("arguments[0].value = ''; arguments[0].dispatchEvent(new Event('input', {bubbles: true}))",
                            self)

    def attribute(self, name):
        return self.browser.script(ATTRIBUTE, self, name)

    def shown(self):
        return self.browser.script('return arguments[0].checkVisibility()', self)

    def enabled(self):
        return self.browser.script('return !arguments[0].disabled', self)

    def selected(self):
        return self.browser.script('return !!arguments[0].checked', self)

    def text(self):
        return self.browser.script('return arguments[0].innerText', self)

    def name(self):
        return None  # puppeteer reads Firefox's accessibility tree only over CDP

    def size(self):
        box = self._call('box')
        return {'width': box['width'], 'height': box['height']}


class Firefox(Browser):
    def __init__(self, work, downloads, node_modules):
        self.engine = 'firefox'
        profile = tempfile.mkdtemp(dir=work)
        self.process = subprocess.Popen(
            ['node', os.path.join(HERE, 'firefox_bridge.js'), node_modules, profile, downloads],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.serial = 0
        self._pending = {}
        self.version = self.call('version')

    def call(self, op, **fields):
        self.serial += 1
        self.process.stdin.write(json.dumps(dict(fields, id=self.serial, op=op)) + '\n')
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError('the Firefox bridge ended (%s)' % self.process.poll())
        answer = json.loads(line)
        if 'error' in answer:
            raise RuntimeError('Firefox: %s: %s' % (op, answer['error']))
        return self._out(answer['value'])

    def _in(self, value):
        if isinstance(value, BridgeElement):
            return {'element': value.key}
        if isinstance(value, (list, tuple)):
            return [self._in(v) for v in value]
        return value

    def _out(self, value):
        if isinstance(value, dict) and set(value) == {'element'}:
            return BridgeElement(self, value['element'])
        if isinstance(value, list):
            return [self._out(v) for v in value]
        return value

    def root_pid(self):
        return self.process.pid

    def get(self, url):
        self.call('get', url=url)

    def script(self, body, *args):
        return self.call('script', body=body, args=self._in(args), asynchronous=False)

    def async_script(self, body, *args, timeout=900):
        return self.call('script', body=body, args=self._in(args), asynchronous=True)

    def find(self, css):
        return self.script('return document.querySelector(arguments[0])', css)

    def focused(self):
        return self.script('return document.activeElement')

    def press(self, *keys):
        for key in keys:
            self.call('press', key=' ' if key == 'Space' else key)

    def type_keys(self, text):
        self.call('typeKeys', text=text)

    def point(self, element, x, y, click=False):
        box = self.call('box', element=self._in(element))
        self.call('mouse', x=box['x'] + x, y=box['y'] + y, click=click)

    def wheel(self, element, delta_y):
        box = self.call('box', element=self._in(element))
        self.call('wheel', x=box['x'] + box['width'] / 2, y=box['y'] + box['height'] / 2, deltaY=delta_y)

    def window(self, width, height):
        self.call('viewport', width=width, height=height, scale=1)

    def zoom(self, width, height, scale):
        self.call('viewport', width=width or 1100, height=height or 900, scale=scale or 1)
        return True

    def screenshot(self, path):
        self.call('screenshot', file=path)

    def _take(self, kind):
        for name, entries in self.call('events').items():
            self._pending.setdefault(name, []).extend(entries)
        return self._pending.pop(kind, [])

    def console(self):
        return [line for line in self._take('console') if line['level'] in ('error', 'warn', 'warning')]

    def requests(self):
        return self._take('requests')

    def quit(self):
        try:
            self.call('quit')
        except RuntimeError:
            pass
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()


def start(engine, work, downloads=None, node_modules=None):
    """A started browser of engine; work is a folder for its profile,
    downloads where Save's files go (default work/downloads)."""
    downloads = downloads or os.path.join(work, 'downloads')
    os.makedirs(downloads, exist_ok=True)
    if engine == 'chromium':
        return Chromium(work, downloads)
    if engine == 'webkit':
        return WebKit(work)
    if engine == 'firefox':
        modules = node_modules or os.path.join(HERE, '..', '..', 'build-web', 'npm', 'node_modules')
        return Firefox(work, downloads, os.path.abspath(modules))
    raise ValueError('no engine named %r' % engine)
