# SPDX-License-Identifier: BSD-2-Clause
"""What every test of the browser page shares (tests/web/page_test.py runs
them, tests/web/byte_view_test.py and tests/web/header_bytes_test.py hold
the byte views' checks), imported as `page`:

  - where things are: SITE (build-web/site), NATIVE (the native build's
    programs), WORK (a scratch folder), NODE_MODULES, set by configure();
  - the record of checks: check(condition, what) and failures;
  - fixtures: header() and pattern() make bytes, write() puts them in
    WORK/files;
  - the native programs on the same files: native_run(), shell_run(),
    program_name(), report_rows(), skipped();
  - the page driven as a user drives it: open_page(), control() (the one
    control shown with that name), pick(), run_case(), tab_to(),
    wait_for_end(), report_text(), message(), wait_until();
  - the scripts that read the page, each a file of tests/web/probes/ that
    ESLint reads: call(driver, 'name', ...) runs probes/name.js's function
    (after the probes its /* global */ comment names), call_async() one
    that answers through its last argument.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import time

import browsers

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.join(HERE, '..', '..', 'samples')
PROBES = os.path.join(HERE, 'probes')
SITE = NATIVE = WORK = NODE_MODULES = None
failures = []


def configure(site, native, work, node_modules):
    global SITE, NATIVE, WORK, NODE_MODULES
    SITE, NATIVE, WORK, NODE_MODULES = (os.path.abspath(a) for a in (site, native, work, node_modules))


def check(condition, what):
    if not condition:
        failures.append(what)
        print('web: FAILED: ' + what, file=sys.stderr)
    return condition


# ---- the scripts that read the page ----------------------------------------

def probe_function(name):
    """probes/name.js's function: name in camel case."""
    return re.sub(r'-([a-z])', lambda m: m.group(1).upper(), name)


def probe_source(name, taken=None):
    """probes/name.js after the probes it names in its /* global */ comment,
    each once."""
    taken = set() if taken is None else taken
    if name in taken:
        return ''
    taken.add(name)
    source = open(os.path.join(PROBES, name + '.js'), encoding='utf-8').read()
    needed = ''
    for names in re.findall(r'/\* global ([^*]*)\*/', source):
        for word in names.replace(',', ' ').split():
            other = re.sub(r'([A-Z])', lambda m: '-' + m.group(1).lower(), word)
            if os.path.exists(os.path.join(PROBES, other + '.js')):
                needed += probe_source(other, taken)
    return needed + source + '\n'


def call(driver, name, *args):
    return driver.script(probe_source(name) + 'return %s.apply(null, arguments);' % probe_function(name), *args)


def call_async(driver, name, *args, timeout=900):
    return driver.async_script(probe_source(name) + '%s.apply(null, arguments);' % probe_function(name), *args,
                               timeout=timeout)


# ---- fixtures --------------------------------------------------------------

def header(signature=0x5A4D, last_page=0, pages=1, relocations=0, paragraphs=2, min_extra=0,
           max_extra=0xFFFF, ss=0, sp=0, checksum=0, ip=0, cs=0, table=0x1C, overlay=0):
    return struct.pack('<14H', signature, last_page, pages, relocations, paragraphs, min_extra,
                       max_extra, ss, sp, checksum, ip, cs, table, overlay)


def pattern(length, step=7):
    return bytes((i * step + 3) % 256 for i in range(length))


def write(name, data):
    path = os.path.join(WORK, 'files', name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)
    return path


def sample(name):
    return open(os.path.join(SAMPLES, name), 'rb').read()


# ---- the native programs ---------------------------------------------------

def program_name(typed):
    """The name vondle opens for its argument; the page mounts the file so."""
    name = re.sub('[a-z]', lambda m: m.group(0).upper(), typed)
    if '.' in name:
        name = name[:name.rindex('.')]
    return name + '.EXE'


def mapping(case):
    """(args, {mounted path: file on disk}), as the page is to map them."""
    names = [os.path.basename(p) for p in case['files']]
    if case['program'] == 'tresk':
        paths = names
        if names[0] == names[1]:
            paths = ['1/' + names[0], '2/' + names[1]]
        return paths + case['options'].split(), dict(zip(paths, case['files']))
    args = names + (['-X'] if case.get('leave_out') else [])
    return args, {program_name(names[0]): case['files'][0]}


def native_run(case, n):
    args, mounted = mapping(case)
    folder = os.path.join(WORK, 'native', str(n))
    for path, source in mounted.items():
        os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
        shutil.copyfile(source, os.path.join(folder, path))
    done = subprocess.run([os.path.join(NATIVE, case['program'])] + args, cwd=folder,
                          stdout=subprocess.PIPE)
    return done.stdout, done.returncode, args


def shell_run(command, n):
    """The page's command line pasted into a shell in case n's folder, with
    the native programs first on PATH: its output and status."""
    done = subprocess.run(['bash', '-c', command], cwd=os.path.join(WORK, 'native', str(n)), stdout=subprocess.PIPE,
                          env=dict(os.environ, PATH=NATIVE + ':' + os.environ['PATH']))
    return done.stdout, done.returncode


ROW = re.compile(rb'^ *([0-9A-F]+)h    ([0-9A-F]{2})h    ([0-9A-F]{2})h$')


def report_rows(output):
    """tresk's rows: (line, address, File1's byte, File2's byte) each."""
    lines = output.split(b'\n')
    rows = []
    if b'-------  -----  -----' in lines:
        for n in range(lines.index(b'-------  -----  -----') + 1, len(lines)):
            m = ROW.match(lines[n])
            if not m:
                break
            rows.append((n, int(m.group(1), 16), int(m.group(2), 16), int(m.group(3), 16)))
    return rows


def word_at(data, at):
    """The word the programs read at an offset: a byte past the end reads FFh."""
    return struct.unpack('<H', (data[at:at + 2] + b'\xff\xff')[:2])[0]


def skipped(data):
    """The bytes tresk skips at the start of a file: an MZ header's."""
    if data[:2] != b'MZ':
        return 0
    return 16 * word_at(data, 8)


def view_text(output):
    """The report's bytes as the page is to show them: as UTF-8, each byte
    that is not part of a UTF-8 character as U+FFFD."""
    return output.decode('utf-8', 'replace')


# ---- the page, as a user drives it ------------------------------------------

def open_page(driver, url):
    driver.get(url)
    call(driver, 'page-watch')


def probe(driver, what):
    """What page-watch has seen of what (errors, workers, progress, blobs,
    copied)."""
    return driver.script('return window.__probe ? window.__probe[arguments[0]] : null', what)


def not_here(driver, what):
    print('web: not in %s: %s' % (driver.engine, what))


def control(driver, name):
    """The one shown element whose accessible name is name (where the
    driver gives accessible names; Firefox's does not)."""
    shown = [e for e in call(driver, 'labelled', name) if e.shown()]
    named = [e for e in shown if e.name() in (name, None)]
    if len(named) != 1:
        raise AssertionError('%d shown controls named %r' % (len(named), name))
    return named[0]


def shown_count(driver, name):
    return sum(1 for e in call(driver, 'labelled', name) if e.shown())


def message(driver):
    return driver.script("return document.querySelector('[role=tabpanel]:not([hidden]) .message').textContent")


def clear_message(driver):
    driver.script("document.querySelector('[role=tabpanel]:not([hidden]) .message').textContent = ''")


def wait_for_end(driver, timeout=120):
    ends = ('Done', 'Cancelled', 'The run failed', 'No file', 'can no longer')
    deadline = time.time() + timeout
    while time.time() < deadline:
        text = message(driver)
        if any(word in text for word in ends):
            return text
        time.sleep(0.05)
    raise AssertionError('no end of the run within %d s (message %r)' % (timeout, message(driver)))


def pick(driver, label, path):
    element = control(driver, label)
    driver.script("arguments[0].value = ''", element)
    element.pick(path)


def report_text(driver):
    return driver.script('return arguments[0].textContent', control(driver, 'Report'))


def run_case(driver, case):
    """Runs a case ({program, files, options or leave_out}) through the
    page's controls; the line the page ends the run with."""
    control(driver, 'Compare' if case['program'] == 'tresk' else 'Header').click()
    if case['program'] == 'tresk':
        pick(driver, 'First file', case['files'][0])
        pick(driver, 'Second file', case['files'][1])
        options = control(driver, 'Options')
        options.clear()
        if case['options']:
            options.type(case['options'])
    else:
        pick(driver, 'File', case['files'][0])
        box = control(driver, 'Leave out the relocation listing')
        if box.selected() != bool(case.get('leave_out')):
            box.click()
    clear_message(driver)
    control(driver, 'Run').click()
    return wait_for_end(driver)


def tab_to(driver, name, limit=40, back=False):
    """Tab (Shift+Tab, back) until the focused element is the control
    named name."""
    target = control(driver, name)
    for _ in range(limit):
        driver.press('Shift+Tab' if back else 'Tab')
        if driver.focused() == target:
            return target
    raise AssertionError('Tab never reaches ' + name)


def wait_until(read, condition, timeout=10):
    """What read() gives once condition holds of it, or the last it gave
    when timeout seconds have gone: each check waits for the state it then
    checks, and wins no race."""
    deadline = time.time() + timeout
    while True:
        seen = read()
        if condition(seen) or time.time() > deadline:
            return seen
        time.sleep(0.02)


def resident_kib(driver):
    """The browser's processes' memory."""
    return browsers.resident_kib(driver.pids())
