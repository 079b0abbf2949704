#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Drives the browser page (build-web/site/) in headless Chromium as a
user does, through its labelled controls, from file:// and from a local
server, and checks it against the native programs on the same files:

  - a table of cases of both programs: the report (every byte), the exit
    status and the command line, as the native build gives them when run
    in a folder that holds the files under the names the page mounts;
  - the pictures: one mark per tresk row at the row's place, and vondle's
    layout, ticks, entry point and stack against the header's bytes as
    read here;
  - runs by keyboard alone, Save's file, Cancel on a big pair, the bad
    inputs (a dropped folder, no file, a file gone before Run), Copy, no console
    error and no request outside the page's own files; narrow and zoomed
    layouts without sideways scrolling.

  page_test.py SITE NATIVE_TREE WORK [SCREENSHOT]
"""
import http.server
import json
import os
import re
import shutil
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

SITE, NATIVE, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
SCREENSHOT = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'samples')
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('web: FAILED: ' + what, file=sys.stderr)
    return condition


# ---- fixtures -------------------------------------------------------------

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


def make_fixtures():
    f = {}
    for name in ('PROG.EXE', 'PROG2.EXE'):
        f[name] = write(name, open(os.path.join(SAMPLES, name), 'rb').read())
    body = pattern(3000)
    f['same1'] = write('same1.bin', body)
    f['same2'] = write('same2.bin', body)
    f['old'] = write('old.com', b'HELLO, WORLD\r\n')
    f['new'] = write('new.com', b'HELLO, WORLE\r\n!')
    changed = bytearray(body)
    for at, delta in ((5, 1), (6, 1), (900, -40), (901, 200), (2999, -3)):
        changed[at] = (changed[at] + delta) % 256
    f['changed'] = write('changed.bin', bytes(changed))
    f['longer'] = write('longer.bin', body + b'tail bytes')
    f['empty'] = write('empty.bin', b'')
    f['notexe'] = write('notexe.bin', b'ZM' + bytes(40))
    f['cut'] = write('cut.exe', b'MZ' + bytes([1, 2, 3, 4, 5, 6, 7]))
    # 7FFFh entries from 1Ch: the table runs far past the end of the file.
    f['many'] = write('many.exe', header(relocations=0x7FFF, pages=1, last_page=100) + pattern(72))
    f['negative'] = write('neg.exe', header(relocations=0x8000) + bytes(40))
    f['packed'] = write('packed.exe', header(cs=0x10, ip=4, ss=0x20, sp=0x100, pages=2, last_page=0x40)
                        + bytes(32 - 28) + pattern(512 + 0x40 - 32))
    # The header sizes a 600-byte file; this one has 200 bytes more.
    f['appended'] = write('Appended.Bin', header(pages=2, last_page=600 - 512, paragraphs=4,
                                                 relocations=3, table=0x1E, cs=1, ip=2, ss=3, sp=4)
                          + b'\0\0' + struct.pack('<6H', 1, 0, 0x10, 1, 0x20, 2)
                          + pattern(800 - 42))
    # And this one is 1000 bytes short of what the header says.
    f['short'] = write('short.exe', header(pages=4, last_page=0, paragraphs=2, ip=0x30) + pattern(2048 - 1000 - 28))
    f['cafe'] = write('café.exe', open(os.path.join(SAMPLES, 'PROG.EXE'), 'rb').read())
    f['hidden'] = write('.prog', open(os.path.join(SAMPLES, 'PROG2.EXE'), 'rb').read())
    # A report of over 100,000 rows: every pair differs, by +1 and -1 in turn.
    rows = 100001
    f['wide1'] = write('wide1.bin', bytes(range(0, 256, 2)) * (rows // 128 + 1))
    f['wide2'] = write('wide2.bin', bytes((b + (1 if i % 2 == 0 else -1)) % 256
                                          for i, b in enumerate(open(f['wide1'], 'rb').read())))
    return f


# ---- the native programs --------------------------------------------------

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


def shell_word(word):
    if re.fullmatch(r'[A-Za-z0-9._/+=:,@%-]+', word):
        return word
    return "'" + word.replace("'", "'\\''") + "'"


# ---- the browser ----------------------------------------------------------

def start_browser(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for argument in ('--headless=new', '--disable-gpu', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--disable-quic', '--window-size=1100,900',
                     '--user-data-dir=' + tempfile.mkdtemp(dir=WORK)):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    options.add_experimental_option('prefs', {'download.default_directory': downloads,
                                              'download.prompt_for_download': False})
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL', 'performance': 'ALL'})
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
    # What a user grants when the page asks to copy; it lets the test read
    # the clipboard back.
    driver.execute_cdp_cmd('Browser.grantPermissions', {'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})
    return driver


FIND_LABELLED = '''
const name = arguments[0], found = [];
for (const e of document.querySelectorAll('[aria-label]'))
    if (e.getAttribute('aria-label') === name) found.push(e);
for (const l of document.querySelectorAll('label'))
    if (l.textContent.trim() === name && l.control) found.push(l.control);
for (const b of document.querySelectorAll('button'))
    if (b.textContent.trim() === name) found.push(b);
return found;'''


def control(driver, name):
    """The one shown element whose accessible name is name."""
    shown = [e for e in driver.execute_script(FIND_LABELLED, name) if e.is_displayed()]
    named = [e for e in shown if e.accessible_name == name]
    if len(named) != 1:
        raise AssertionError('%d shown controls named %r' % (len(named), name))
    return named[0]


def shown_count(driver, name):
    return sum(1 for e in driver.execute_script(FIND_LABELLED, name) if e.is_displayed())


def message(driver):
    return driver.execute_script("return document.querySelector('[role=tabpanel]:not([hidden]) .message').textContent")


def clear_message(driver):
    driver.execute_script("document.querySelector('[role=tabpanel]:not([hidden]) .message').textContent = ''")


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
    driver.execute_script("arguments[0].value = ''", element)
    element.send_keys(path)


def report_bytes(driver):
    text = driver.execute_script('return arguments[0].textContent', control(driver, 'Report'))
    return text.encode('latin-1')


def run_case(driver, case):
    control(driver, 'Compare' if case['program'] == 'tresk' else 'Header').click()
    if case['program'] == 'tresk':
        pick(driver, 'First file', case['files'][0])
        pick(driver, 'Second file', case['files'][1])
        options = control(driver, 'Options')
        options.clear()
        options.send_keys(case['options'])
    else:
        pick(driver, 'File', case['files'][0])
        box = control(driver, 'Leave out the relocation listing')
        if box.is_selected() != bool(case.get('leave_out')):
            box.click()
    clear_message(driver)
    control(driver, 'Run').click()
    return wait_for_end(driver)


# ---- the pictures, from the files' bytes read here ------------------------

ROW = re.compile(rb'^ *([0-9A-F]+)h    ([0-9A-F]{2})h    ([0-9A-F]{2})h$')


def report_rows(output):
    lines = output.split(b'\n')
    rows = []
    if b'-------  -----  -----' in lines:
        for n in range(lines.index(b'-------  -----  -----') + 1, len(lines)):
            m = ROW.match(lines[n])
            if not m:
                break
            rows.append((n, int(m.group(1), 16), int(m.group(2), 16), int(m.group(3), 16)))
    return rows


def skipped(data):
    if data[:2] != b'MZ':
        return 0
    word = data[8:10] + b'\xff' * (2 - len(data[8:10]))
    return 16 * struct.unpack('<H', word)[0]


PIXELS = '''
const canvas = arguments[0], ratio = canvas.width / canvas.clientWidth;
const copy = document.createElement('canvas');
copy.width = canvas.width;
copy.height = canvas.height;
const context = copy.getContext('2d', { willReadFrequently: true });
context.drawImage(canvas, 0, 0);
const image = context.getImageData(0, 0, copy.width, copy.height).data;
return arguments[1].map(([x, y]) => {
    const at = 4 * (Math.floor(y * ratio) * copy.width + Math.floor(x * ratio));
    return Array.from(image.subarray(at, at + 4));
});'''


def pixels(driver, canvas, points):
    """The colour (r, g, b, alpha) drawn at each point, in CSS pixels."""
    return [tuple(p) for p in driver.execute_script(PIXELS, canvas, points)]


def check_difference_map(driver, case, output, where):
    canvas = driver.execute_script("return document.querySelector('[role=tabpanel]:not([hidden]) canvas')")
    data = lambda name: canvas.get_attribute('data-' + name)
    contents = [open(p, 'rb').read() for p in case['files']]
    headers = [skipped(c) for c in contents]
    compared = [max(0, len(c) - h) for c, h in zip(contents, headers)]
    # A header longer than its file: the strip shows the file, all skipped.
    headers = [min(h, len(c)) for c, h in zip(contents, headers)]
    start, end = -max(headers), max(compared + [1])
    check([float(v) for v in data('domain').split()] == [start, end], where + ': the strips\' range')
    strips = json.loads(data('strips'))
    for n in range(2):
        check(strips[n]['header'] == [-headers[n], 0] and strips[n]['compared'] == [0, compared[n]],
              where + ': File%d\'s strip' % (n + 1))
        longer = compared[n] > compared[1 - n]
        check((strips[n]['tail'] == [compared[1 - n], compared[n]]) if longer else strips[n]['tail'] is None,
              where + ': File%d\'s tail' % (n + 1))
    left, width = (float(v) for v in data('plot').split())
    rows = report_rows(output)
    marks = [m.split('@') for m in data('marks').split()] if rows else []
    if not check(len(marks) == len(rows), where + ': %d marks for %d rows' % (len(marks), len(rows))):
        return
    colours = {}
    for (line, address, b1, b2), (mark_address, x, colour) in zip(rows, marks):
        index = (address - case['origin']) % 2 ** 32
        if not check(mark_address == '%Xh' % address and
                     abs(float(x) - (left + (index - start) * width / (end - start))) < 0.06,
                     where + ': the mark of row %Xh at %s' % (address, x)):
            return
        colours.setdefault(colour, set()).add((b2 - b1) > 0)
    check(all(len(signs) == 1 for signs in colours.values()),
          where + ': one colour for raised and lowered bytes')
    check(canvas.accessible_name.startswith('Difference map: %d row' % len(rows)),
          where + ': the map\'s name %r' % canvas.accessible_name)
    if rows and len(rows) < 1000:
        lane_top, lane_height = (float(v) for v in data('lane').split())
        middle = lane_top + lane_height / 2
        drawn = pixels(driver, canvas, [(float(x) + 0.5, middle) for _, x, _ in marks])
        check(all(alpha > 0 for *_, alpha in drawn), where + ': every mark is drawn')
        xs = [float(x) for _, x, _ in marks]
        empty = [x for x in range(int(left), int(left + width)) if all(abs(x + 0.5 - m) > 3 for m in xs)]
        check(pixels(driver, canvas, [(empty[0] + 0.5, middle)])[0][3] == 0, where + ': no mark where no row is')
    if rows and len(rows) < 1000:
        check_pointing(driver, canvas, rows, marks, output, where)


def check_pointing(driver, canvas, rows, marks, output, where):
    """Pointing at the last mark shows its row; a click scrolls the report
    to it; a row chosen in the report lights its mark."""
    lines = output.split(b'\n')
    line, address = rows[-1][0], rows[-1][1]
    x = float(marks[-1][1])
    size = canvas.size
    ActionChains(driver).move_to_element_with_offset(canvas, int(x - size['width'] / 2 + 0.5),
                                                     int(6 + 18 + 13 - size['height'] / 2)).perform()
    tip = driver.execute_script("return document.querySelector('[role=tabpanel]:not([hidden]) .tooltip')")
    check(tip.is_displayed() and tip.text.encode('latin-1') == lines[line],
          where + ': pointing at the mark of %Xh shows %r' % (address, tip.text))
    ActionChains(driver).click().perform()
    report = control(driver, 'Report')
    check(report.get_attribute('data-chosen-line') == str(line), where + ': the mark chose its row')
    visible = driver.execute_script('''
        const pre = arguments[0], line = arguments[1];
        const height = parseFloat(getComputedStyle(pre).lineHeight);
        const top = parseFloat(getComputedStyle(pre).paddingTop) + line * height;
        return top >= pre.scrollTop && top + height <= pre.scrollTop + pre.clientHeight;''', report, line)
    check(visible, where + ': the report scrolled to the chosen row')
    # Away from every mark, pointing shows nothing and a click chooses nothing.
    empty = next(x for x in range(int(size['width'] - 10), 0, -1) if all(abs(x - float(m[1])) > 8 for m in marks))
    ActionChains(driver).move_to_element_with_offset(canvas, int(empty - size['width'] / 2),
                                                     int(6 + 18 + 13 - size['height'] / 2)).click().perform()
    check(not tip.is_displayed() and canvas.get_attribute('data-chosen') == '%Xh' % address,
          where + ': a click away from the marks changes nothing')
    # The first row, chosen in the report by keyboard, lights its mark.
    driver.execute_script('arguments[0].focus()', report)
    ActionChains(driver).send_keys(Keys.ARROW_UP * (line - rows[0][0])).perform()
    check(canvas.get_attribute('data-chosen') == '%Xh' % rows[0][1],
          where + ': the row chosen in the report lit mark %r' % canvas.get_attribute('data-chosen'))


def check_layout(driver, case, where):
    canvas = driver.execute_script("return document.querySelector('[role=tabpanel]:not([hidden]) canvas')")
    data = open(case['files'][0], 'rb').read()
    word = lambda at: struct.unpack('<H', (data[at:at + 2] + b'\xff\xff')[:2])[0]
    last_page, pages, count, paragraphs = word(2), word(4), word(6), word(8)
    ss, sp, ip, cs, table = word(14), word(16), word(20), word(22), word(24)
    size = 16 * paragraphs
    sized_end = pages * 512 if last_page == 0 else (pages - 1) * 512 + last_page
    image_end = max(sized_end, size)
    entries = count if count < 0x8000 else 0
    parts = {
        'file': [0, len(data)], 'fixed': [0, 28], 'header': [0, size],
        'table': [table, table + 4 * entries] if entries else None,
        'image': [size, image_end],
        'appended': [image_end, len(data)] if len(data) > image_end else None,
        'missing': [len(data), image_end] if image_end > len(data) else None,
    }
    check(json.loads(canvas.get_attribute('data-parts')) == parts,
          where + ': layout %s, expected %s' % (canvas.get_attribute('data-parts'), parts))
    check(canvas.get_attribute('data-entry') == str(size + cs * 16 + ip), where + ': the entry point')
    check(canvas.get_attribute('data-stack') == str(size + ss * 16 + sp), where + ': the stack')
    ticks = [size + word(table + 4 * n + 2) * 16 + word(table + 4 * n) for n in range(entries)]
    check(canvas.get_attribute('data-ticks') == ' '.join(map(str, ticks)), where + ': the relocation ticks')
    check(canvas.get_attribute('data-packed') == str(count == 0 and cs != 0).lower(), where + ': the packed warning')
    cut = len(data) < 28
    fields = ['signature', 'lastPageBytes', 'pageCount', 'relocationCount', 'headerParagraphs',
              'minExtraParagraphs', 'maxExtraParagraphs', 'initialSs', 'initialSp', 'checksum',
              'initialIp', 'initialCs', 'relocationTableOffset', 'overlayNumber']
    damaged = ['past-end:' + name for n, name in enumerate(fields) if n > 0 and 2 * n + 2 > len(data)]
    damaged += [key for key, present in (
        ('negative-count', count >= 0x8000),
        ('table-past-end', entries and table + 4 * entries > len(data)),
        ('table-in-fixed-part', entries and table < 28),
        ('table-outside-header', not cut and entries and table + 4 * entries > size),
        ('header-past-end', not cut and size > len(data)),
        ('image-before-header', not cut and sized_end < size)) if present]
    check(canvas.get_attribute('data-damaged') == ' '.join(damaged),
          where + ': damaged fields %r, expected %r' % (canvas.get_attribute('data-damaged'), damaged))
    check(canvas.accessible_name.startswith('File layout: Header: '), where + ': the picture\'s name')

    # What is drawn where: each part of the file in a colour of its own,
    # nothing where the file is missing, a tick at each entry.
    g = json.loads(canvas.get_attribute('data-geometry'))
    x = lambda at: g['left'] + at * g['width'] / g['fileEnd']
    probes, names = [], []
    for name, part in (('header', [0, min(size, len(data))]), ('image', [size, min(image_end, len(data))]),
                       ('appended', parts['appended']), ('missing', parts['missing'])):
        if part and x(part[1]) - x(part[0]) >= 6:
            probes.append(((x(part[0]) + x(part[1])) / 2, g['fileTop'] + g['bar'] / 2))
            names.append(name)
    hx = lambda at: g['left'] + at * g['width'] / g['headerEnd']
    probes.append((hx(14), g['headerTop'] + g['bar'] / 2))
    names.append('fixed part')
    if parts['table'] and hx(parts['table'][1]) - hx(parts['table'][0]) >= 4:
        probes.append(((hx(parts['table'][0]) + hx(parts['table'][1])) / 2, g['headerTop'] + g['bar'] / 2))
        names.append('table')
    colours = dict(zip(names, pixels(driver, canvas, probes)))
    drawn = [colour for name, colour in colours.items() if name != 'missing']
    check(all(colour[3] == 255 for colour in drawn) and len(set(drawn)) == len(drawn),
          where + ': the parts drawn in colours of their own: %s' % colours)
    if 'missing' in colours:
        check(colours['missing'][3] == 0, where + ': nothing drawn where the file is missing')
    for tick in ticks[:50]:
        here = pixels(driver, canvas, [(x(tick), g['tickTop'] + 8), (x(tick) + 1, g['tickTop'] + 8)])
        if not check(max(p[3] for p in here) > 0, where + ': the tick at %X' % tick):
            break


# ---- the cases --------------------------------------------------------------

def cases(f):
    t = lambda a, b, options='', origin=0x100: {'program': 'tresk', 'files': [f[a], f[b]],
                                                  'options': options, 'origin': origin}
    v = lambda a, leave_out=False: {'program': 'vondle', 'files': [f[a]], 'leave_out': leave_out}
    return [
        t('PROG.EXE', 'PROG2.EXE', origin=0),
        t('same1', 'same2'),
        t('old', 'new'),
        t('same1', 'changed'),
        t('changed', 'longer'),
        t('longer', 'same1'),
        t('empty', 'old'),
        t('old', 'empty'),
        t('notexe', 'PROG.EXE', origin=0),
        t('PROG.EXE', 'notexe'),
        t('cut', 'same1'),
        t('same1', 'many', origin=0),
        t('PROG.EXE', 'PROG.EXE', origin=0),
        t('PROG.EXE', 'PROG2.EXE', '-H100', origin=0x100),
        t('same1', 'changed', '-h100', origin=0x100),
        t('same1', 'changed', '-H-100', origin=0xFFFFFF00),
        t('same1', 'changed', '-X'),
        t('same1', 'changed', 'H100'),
        t('same1', 'changed', '-H10  -H20', origin=0x10),
        t('same1', 'changed', '-H1 -H2 -H3'),
        t('wide1', 'wide2'),
        v('PROG.EXE'),
        v('PROG.EXE', True),
        v('cafe'),
        v('hidden'),
        v('cut'),
        v('notexe'),
        v('empty'),
        v('many'),
        v('many', True),
        v('negative'),
        v('packed'),
        v('appended'),
        v('short'),
    ]


def run_table(driver, table, natives, where):
    for n, case in enumerate(table):
        output, status, args = natives[n]
        label = '%s %s (%s)' % (case['program'], ' '.join(args), where)
        end = run_case(driver, case)
        if not check(end.startswith('Done'), label + ': the run ended with %r' % end):
            continue
        got = report_bytes(driver)
        check(got == output, label + ': the report differs from the native one (%d bytes, native %d)'
              % (len(got), len(output)))
        check(control(driver, 'Exit status').text == str(status), label + ': exit status')
        command = control(driver, 'Command line').get_attribute('value')
        check(command == ' '.join(map(shell_word, [case['program']] + args)), label + ': command line %r' % command)
        if status == 0:
            if case['program'] == 'tresk':
                check_difference_map(driver, case, output, label)
            else:
                check_layout(driver, case, label)


def wait_for_download(folder, name, timeout=20):
    path = os.path.join(folder, name)
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path) and not any(n.endswith('.crdownload') for n in os.listdir(folder)):
            return open(path, 'rb').read()
        time.sleep(0.05)
    return None


def check_save(driver, downloads, case, native):
    run_case(driver, case)
    for name in os.listdir(downloads):
        os.remove(os.path.join(downloads, name))
    control(driver, 'Save').click()
    saved = wait_for_download(downloads, case['program'] + '-report.txt')
    check(saved == native[0], 'Save gives the exact report of %s' % case['program'])


def check_copy(driver, case, native):
    """Copy puts the report's text on the clipboard, Copy command the
    command line."""
    run_case(driver, case)
    read = "const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done('refused: ' + e))"
    control(driver, 'Copy').click()
    check(driver.execute_async_script(read).encode('latin-1') == native[0], 'Copy gives the report\'s text')
    control(driver, 'Copy command').click()
    check(driver.execute_async_script(read) == ' '.join(map(shell_word, [case['program']] + native[2])),
          'Copy command gives the command line')


def tab_to(driver, name, limit=40):
    """Tab until the focused element is the control named name."""
    target = control(driver, name)
    for _ in range(limit):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        if driver.switch_to.active_element == target:
            return target
    raise AssertionError('Tab never reaches ' + name)


def check_keyboard(driver, url, f, natives):
    driver.get(url)
    tab_to(driver, 'First file').send_keys(f['PROG.EXE'])
    tab_to(driver, 'Second file').send_keys(f['PROG2.EXE'])
    tab_to(driver, 'Options')
    ActionChains(driver).send_keys('-H100').perform()
    tab_to(driver, 'Run')
    clear_message(driver)
    ActionChains(driver).send_keys(Keys.ENTER).perform()
    wait_for_end(driver)
    check(report_bytes(driver) == natives['-H100'][0], 'a keyboard-only run of tresk')
    # Tab on to the picture; the arrow keys and Enter choose a row.
    tab_to(driver, 'Save')
    tab_to(driver, 'Report')
    tab_to(driver, 'Header')
    ActionChains(driver).send_keys(Keys.ENTER).perform()
    tab_to(driver, 'File').send_keys(f['PROG.EXE'])
    tab_to(driver, 'Leave out the relocation listing')
    ActionChains(driver).send_keys(Keys.SPACE).perform()
    tab_to(driver, 'Run')
    clear_message(driver)
    ActionChains(driver).send_keys(Keys.SPACE).perform()
    wait_for_end(driver)
    check(report_bytes(driver) == natives['-X'][0], 'a keyboard-only run of vondle')


def check_difference_map_keys(driver, url, f):
    """Arrow keys go from mark to mark on the picture; Enter scrolls the
    report to the row."""
    driver.get(url)
    run_case(driver, {'program': 'tresk', 'files': [f['PROG.EXE'], f['PROG2.EXE']], 'options': ''})
    canvas = driver.execute_script("return document.querySelector('[role=tabpanel]:not([hidden]) canvas')")
    canvas.send_keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ENTER)
    check(canvas.get_attribute('data-chosen') == '11h', 'the arrow keys and Enter choose the second mark')
    check(control(driver, 'Report').get_attribute('data-chosen-line') == '10', 'Enter on a mark lights its row')


def check_bad_inputs(driver, url, f):
    driver.get(url)
    clear_message(driver)
    control(driver, 'Run').click()
    check('No file chosen for First file' in wait_for_end(driver), 'Run with no file gives a line')

    gone = write('gone.bin', b'here a moment')
    pick(driver, 'First file', gone)
    pick(driver, 'Second file', f['old'])
    os.remove(gone)
    clear_message(driver)
    control(driver, 'Run').click()
    end = wait_for_end(driver)
    check('can no longer be read' in end, 'a file deleted before Run gives a line (%r)' % end)

    # A run the page's own machinery could not carry out.
    driver.execute_script("DravelinRunner.run = () => ({ done: Promise.resolve({ failure: 'no worker here' }), cancel() {} })")
    pick(driver, 'Second file', f['new'])
    pick(driver, 'First file', f['old'])
    clear_message(driver)
    control(driver, 'Run').click()
    end = wait_for_end(driver)
    check(end == 'The run failed in this browser: no worker here' and control(driver, 'Run').is_enabled(),
          'a failed run gives its line and leaves Run usable (%r)' % end)

    # A folder dropped on a slot, as the system's file manager drops one.
    folder = os.path.join(WORK, 'files', 'a folder')
    os.makedirs(folder, exist_ok=True)
    slot = control(driver, 'First file')
    box = driver.execute_script("return arguments[0].closest('.slot').getBoundingClientRect()", slot)
    x, y = box['x'] + box['width'] / 2, box['y'] + box['height'] - 6
    drag = {'items': [], 'files': [folder], 'dragOperationsMask': 1}
    for kind in ('dragEnter', 'dragOver', 'drop'):
        driver.execute_cdp_cmd('Input.dispatchDragEvent', {'type': kind, 'x': x, 'y': y, 'data': drag})
    time.sleep(0.2)
    check('is a folder' in message(driver), 'a dropped folder gives a line (%r)' % message(driver))
    # A file dropped the same way fills the slot.
    drag['files'] = [f['new']]
    for kind in ('dragEnter', 'dragOver', 'drop'):
        driver.execute_cdp_cmd('Input.dispatchDragEvent', {'type': kind, 'x': x, 'y': y, 'data': drag})
    time.sleep(0.2)
    check(driver.execute_script('return arguments[0].files.length && arguments[0].files[0].name', slot) == 'new.com',
          'a dropped file fills its slot')


def check_cancel(driver, url, f):
    driver.get(url)
    run_case(driver, {'program': 'tresk', 'files': [f['old'], f['new']], 'options': ''})
    big = [os.path.join(WORK, 'files', name) for name in ('big1.bin', 'big2.bin')]
    for path in big:
        with open(path, 'wb') as out:
            out.truncate(200 << 20)
    pick(driver, 'First file', big[0])
    pick(driver, 'Second file', big[1])
    clear_message(driver)
    control(driver, 'Run').click()
    progress = driver.execute_script("return document.querySelector('[role=tabpanel]:not([hidden]) progress')")
    deadline = time.time() + 20
    while time.time() < deadline and float(progress.get_attribute('value') or 0) == 0:
        time.sleep(0.02)
    running = message(driver).startswith('Running')
    control(driver, 'Cancel').click()
    end = wait_for_end(driver)
    check(running and end.startswith('Cancelled'), 'Cancel ends a run under way (%r)' % end)
    check(control(driver, 'Run').is_enabled() and not control(driver, 'Cancel').is_enabled(),
          'after Cancel, Run can be pressed again')
    check(shown_count(driver, 'Report') == 0, 'after Cancel no report stands, not even the last run\'s')
    pick(driver, 'First file', f['old'])
    pick(driver, 'Second file', f['new'])
    clear_message(driver)
    control(driver, 'Run').click()
    check(wait_for_end(driver).startswith('Done'), 'a run after Cancel')
    for path in big:
        os.remove(path)


def check_narrow(driver, url, f):
    """At 360 px and at 200 % zoom nothing needs a sideways scroll."""
    for width, scale in ((360, 1), (1100, 2)):
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': width // scale, 'height': 800, 'deviceScaleFactor': scale, 'mobile': False})
        driver.get(url)
        run_case(driver, {'program': 'tresk', 'files': [f['PROG.EXE'], f['PROG2.EXE']], 'options': ''})
        overflow = driver.execute_script('return document.documentElement.scrollWidth - document.documentElement.clientWidth')
        check(overflow <= 0, 'at %d CSS px the page scrolls sideways by %d px' % (width // scale, overflow))
        for name in ('Compare', 'Header', 'First file', 'Second file', 'Options', 'Run', 'Save', 'Copy', 'Report'):
            box = driver.execute_script('return arguments[0].getBoundingClientRect()', control(driver, name))
            check(box['right'] <= width // scale + 1, 'at %d CSS px %s lies inside the page' % (width // scale, name))
    driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


def take_screenshot(driver, url, f):
    driver.set_window_size(1000, 1150)
    driver.get(url)
    run_case(driver, {'program': 'tresk', 'files': [f['PROG.EXE'], f['PROG2.EXE']], 'options': ''})
    canvas = driver.execute_script("return document.querySelector('[role=tabpanel]:not([hidden]) canvas')")
    canvas.send_keys(Keys.END, Keys.ENTER)
    driver.execute_script('window.scrollTo(0, 0)')
    driver.save_screenshot(SCREENSHOT)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=SITE, **kwargs)

    def log_message(self, *args):
        pass


def check_logs(driver, allowed, where):
    for entry in driver.get_log('browser'):
        check(entry['level'] not in ('SEVERE', 'WARNING'), where + ': console: ' + entry['message'])
    for entry in driver.get_log('performance'):
        event = json.loads(entry['message'])['message']
        if event['method'] != 'Network.requestWillBeSent':
            continue
        url = event['params']['request']['url']
        if event['params'].get('documentURL', '').startswith(('chrome:', 'about:')):
            continue  # the browser's own pages, such as the first tab's
        check(any(url.startswith(prefix) for prefix in allowed + ['blob:', 'data:']),
              where + ': a request outside the page: ' + url)


def main():
    started = time.time()
    f = make_fixtures()
    table = cases(f)
    natives = [native_run(case, n) for n, case in enumerate(table)]
    downloads = os.path.join(WORK, 'downloads')
    os.makedirs(downloads)
    driver = start_browser(downloads)
    server = socketserver.ThreadingTCPServer(('127.0.0.1', 0), QuietHandler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    try:
        file_url = 'file://' + SITE + '/index.html'
        http_url = 'http://127.0.0.1:%d/index.html' % port
        allowed = {file_url: ['file://' + SITE + '/'], http_url: ['http://127.0.0.1:%d/' % port]}
        for url, where in ((file_url, 'file://'), (http_url, 'server')):
            driver.get(url)
            run_table(driver, table, natives, where)
            check_logs(driver, allowed[url], where)
        by_args = {' '.join(native[2]): (case, native) for case, native in zip(table, natives)}
        keyed = {'-H100': by_args['PROG.EXE PROG2.EXE -H100'][1], '-X': by_args['PROG.EXE -X'][1]}
        check_keyboard(driver, http_url, f, keyed)
        check_difference_map_keys(driver, file_url, f)
        driver.get(file_url)
        check_save(driver, downloads, *by_args['PROG.EXE PROG2.EXE'])
        check_save(driver, downloads, *by_args['café.exe'])
        check_copy(driver, *by_args['PROG.EXE PROG2.EXE -H100'])
        check_bad_inputs(driver, file_url, f)
        check_cancel(driver, file_url, f)
        check_logs(driver, allowed[file_url] + allowed[http_url], 'the other checks')
        check_narrow(driver, file_url, f)
        if SCREENSHOT:
            take_screenshot(driver, file_url, f)
    finally:
        driver.quit()
        server.shutdown()
    print('web: %d cases of both programs twice (file:// and server), pictures, keyboard, Save, Copy, '
          'Cancel, bad inputs, narrow and zoomed: %s in %.0f s'
          % (len(table), 'FAILED %d' % len(failures) if failures else 'passed', time.time() - started))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
