# SPDX-License-Identifier: BSD-2-Clause
"""What every test of the browser page shares (tests/web/page_test.py runs
the checks, each area's in a module of its own), imported as `page`:

  - where things are: SITE (build-web/site), NATIVE (the native build's
    programs), WORK (a scratch folder), NODE_MODULES, set by configure();
  - the one record of checks: check(condition, what), expect(read,
    condition, message) for a state the page reaches in its own time,
    held(what, run) to run one check to its end whatever it raises, and
    failures;
  - the native programs on the same files: native_run(), shell_run(),
    program_name(), view_text();
  - the page driven as a user drives it: open_page(), control() (the one
    control shown with that name), pick(), run_case(), run_pair(),
    run_with_file_gone(), tab_to(), wait_for_end(), run_ended(),
    report_text(), message(), wait_until();
  - the scripts that read the page, each a file of tests/web/probes/ that
    ESLint reads: call(driver, 'name', ...) runs probes/name.js's function
    (after the probes its /* global */ comment names), call_async() one
    that answers through its last argument.
"""
import os
import re
import shutil
import subprocess
import sys
import time
import traceback

import browsers
import fixtures

HERE = os.path.dirname(os.path.abspath(__file__))
PROBES = os.path.join(HERE, 'probes')
SITE = NATIVE = WORK = NODE_MODULES = None
failures = []


def configure(site, native, work, node_modules):
    global SITE, NATIVE, WORK, NODE_MODULES
    SITE, NATIVE, WORK, NODE_MODULES = (os.path.abspath(a) for a in (site, native, work, node_modules))
    fixtures.NATIVE, fixtures.WORK = NATIVE, WORK


def check(condition, what):
    if not condition:
        failures.append(what)
        print('web: FAILED: ' + what, file=sys.stderr)
    return condition


def wait_until(read, condition, timeout=10):
    """What read() gives once condition holds of it, or the last it gave
    when timeout seconds have gone."""
    deadline = time.time() + timeout
    while True:
        seen = read()
        if condition(seen) or time.time() > deadline:
            return seen
        time.sleep(0.02)


def expect(read, condition, message, timeout=10):
    """What read() gives once condition holds of it; None, and a failure,
    when it does not hold within timeout seconds: a check waits for the
    state it checks, and wins no race. The failure says message and what
    read() gave last; message may be a function of that, to say the part
    of it that matters."""
    seen = wait_until(read, condition, timeout)
    if condition(seen):
        return seen
    check(False, message(seen) if callable(message) else '%s (last read: %s)' % (message, shortened(seen)))
    return None


def shortened(value, length=400):
    text = repr(value)
    return text if len(text) <= length else text[:length] + '...'


def held(what, run):
    """Runs one check, run(); what it raises is a failure of its own, and
    the next check runs all the same. Whether it held: no failure while
    it ran."""
    before = len(failures)
    try:
        run()
    except Exception as error:  # a control missing, a driver refusing
        traceback.print_exc()
        check(False, '%s: %s' % (what, (str(error).splitlines() or [repr(error)])[0]))
    return len(failures) == before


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


def go_to(driver, text):
    """Types text into the Compare tool's Go to address and presses Enter."""
    field = control(driver, 'Go to address')
    field.clear()
    field.type(text)
    driver.press('Enter')


def shown_count(driver, name):
    return sum(1 for e in call(driver, 'labelled', name) if e.shown())


def message(driver):
    return driver.script("return document.querySelector('[role=tabpanel]:not([hidden]) .message').textContent")


def clear_message(driver):
    driver.script("document.querySelector('[role=tabpanel]:not([hidden]) .message').textContent = ''")


def run_ended(text):
    """Whether the message line says the run is over."""
    return any(word in text for word in ('Done', 'Cancelled', 'The run failed', 'No file', 'can no longer'))


def wait_for_end(driver, timeout=120):
    end = wait_until(lambda: message(driver), run_ended, timeout)
    if not run_ended(end):
        raise AssertionError('no end of the run within %d s (message %r)' % (timeout, end))
    return end


def pick(driver, label, path):
    element = control(driver, label)
    driver.script("arguments[0].value = ''", element)
    element.pick(path)


def run_with_file_gone(driver, label, name):
    """Run, with the file picked for label deleted after it was picked: the
    line the run ends with."""
    gone = fixtures.write(name, b'here a moment')
    pick(driver, label, gone)
    os.remove(gone)
    clear_message(driver)
    control(driver, 'Run').click()
    return wait_for_end(driver)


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


def run_pair(driver, pair, where):
    """Runs a pair (fixtures.Pair) in the Compare tool; the byte view's
    state once its status tells of the pair, or None, and a failure."""
    end = run_case(driver, pair.case())
    if not check(end.startswith('Done'), where + ': the run ended with %r' % end):
        return None
    return expect(lambda: call(driver, 'byte-view-state'), lambda seen: seen['status'] == pair.first_status(),
                  lambda seen: where + ': the status at the start says %r, not %r' % (seen['status'],
                                                                                     pair.first_status()))


def tab_to(driver, name, limit=40, back=False):
    """Tab (Shift+Tab, back) until the focused element is the control
    named name."""
    target = control(driver, name)
    for _ in range(limit):
        driver.press('Shift+Tab' if back else 'Tab')
        if driver.focused() == target:
            return target
    raise AssertionError('Tab never reaches ' + name)


def resident_kib(driver):
    """The browser's processes' memory."""
    return browsers.resident_kib(driver.pids())
