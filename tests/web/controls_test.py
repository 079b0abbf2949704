# SPDX-License-Identifier: BSD-2-Clause
"""The shell both tools share, driven as a user drives it, for
tests/web/page_test.py: runs by keyboard alone, Save's file, Copy and
Copy command, the layout at 360 px and at 200 % zoom without sideways
scrolling, the Compare view's text whole at 1024 px and wider, an
accessibility audit (axe-core) of the page's states, and
the README's picture.
"""
import os

import fixtures
import page_driver as page
from fixtures import Pair
from page_driver import call, call_async, check, clear_message, control, not_here, open_page, pick, probe, \
    report_text, run_case, run_pair, run_with_file_gone, tab_to, view_text, wait_for_end


def saved_report(driver, downloads, name):
    """What Save has given so far: the file the browser saved, once it is
    whole, where the driver lets it save one (Chromium, Firefox), else the
    last file the page handed the browser to save; None before either."""
    if driver.engine == 'webkit':
        saved = call_async(driver, 'saved-blob', timeout=30)
        return bytes(saved) if saved is not None else None
    path = os.path.join(downloads, name)
    if not os.path.exists(path) or any(n.endswith(('.crdownload', '.part')) for n in os.listdir(downloads)):
        return None
    return open(path, 'rb').read()


def check_save(driver, downloads, case, native):
    """Save gives the report's exact bytes."""
    run_case(driver, case)
    for name in os.listdir(downloads):
        os.remove(os.path.join(downloads, name))
    control(driver, 'Save').click()
    page.expect(lambda: saved_report(driver, downloads, case['program'] + '-report.txt'),
                lambda saved: saved == native[0],
                lambda saved: '%s: Save gives the exact report of %s %s (%s bytes, native %d)'
                % (driver.engine, case['program'], ' '.join(native[2]), len(saved) if saved else None,
                   len(native[0])), timeout=20)


def check_copy(driver, case, native):
    """Copy puts the report's text on the clipboard, Copy command the
    command line: read back from the clipboard where the browser lets the
    page read it, else what the page gave the clipboard."""
    run_case(driver, case)
    read = "const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done('refused: ' + e))"
    for button, expected in (('Copy', view_text(native[0])),
                             ('Copy command', control(driver, 'Command line').attribute('value'))):
        control(driver, button).click()
        got = driver.async_script(read, timeout=30)
        if got.startswith('refused: '):
            not_here(driver, 'the clipboard read back (%s); what %s gave it is checked' % (got, button))
            got = (probe(driver, 'copied') or [None])[-1]
        check(got == expected, '%s: %s gives %r' % (driver.engine, button, (got or '')[:60]))


def check_keyboard(driver, url, f, natives):
    open_page(driver, url)
    tab_to(driver, 'First file').pick(f['PROG.EXE'])
    tab_to(driver, 'Second file').pick(f['PROG2.EXE'])
    tab_to(driver, 'Options')
    driver.type_keys('-H100')
    tab_to(driver, 'Run')
    clear_message(driver)
    driver.press('Enter')
    wait_for_end(driver)
    check(report_text(driver) == view_text(natives['-H100'][0]), driver.engine + ': a keyboard-only run of tresk')
    # Tab on to the picture; the arrow keys and Enter choose a row.
    tab_to(driver, 'Save')
    tab_to(driver, 'Report')
    # Back to the tools: Tab on past the page's end would leave it for the
    # browser's own controls, which a headless Firefox does not give back.
    tab_to(driver, 'Header', back=True)
    driver.press('Enter')
    tab_to(driver, 'File').pick(f['PROG.EXE'])
    tab_to(driver, 'Leave out the relocation listing')
    driver.press('Space')
    tab_to(driver, 'Run')
    clear_message(driver)
    driver.press('Space')
    wait_for_end(driver)
    check(report_text(driver) == view_text(natives['-X'][0]), driver.engine + ': a keyboard-only run of vondle')


def check_narrow(driver, url, f):
    """At 360 px and at 200 % zoom nothing needs a sideways scroll."""
    for width, scale in ((360, 1), (1100, 2)):
        if not driver.zoom(width // scale, 800, scale):
            if scale != 1:
                not_here(driver, 'zoom (the driver sets no device scale)')
                continue
            driver.window(width, 800)
        open_page(driver, url)
        run_case(driver, {'program': 'tresk', 'files': [f['PROG.EXE'], f['PROG2.EXE']], 'options': ''})
        shown = driver.script('return document.documentElement.clientWidth')
        overflow = driver.script('return document.documentElement.scrollWidth - document.documentElement.clientWidth')
        check(overflow <= 0, '%s: at %d CSS px the page scrolls sideways by %d px' % (driver.engine, shown, overflow))
        for name in ('Compare', 'Header', 'First file', 'Second file', 'Options', 'Run', 'Save', 'Copy', 'Report'):
            box = call(driver, 'box', control(driver, name))
            check(box['right'] <= shown + 1, '%s: at %d CSS px %s lies inside the page' % (driver.engine, shown, name))
    if not driver.zoom(None, None, None):
        driver.window(1100, 900)


# A program whose load image ends 15 bytes into its 17th row, the least
# room for the words where File2 ends, with a far jump near its end whose
# segment word is relocated, and bytes after the load image as an .EXE
# can carry: against its memory image, File2 ends on the first block's
# row, and the jump's note is an instruction's longest.
LAID_OUT_CODE = b'\x90' * 256 + bytes.fromhex('B8004C' 'CD21' '90' '06' '1F' '8D86AE10' '8ED0' 'BC8000' 'EA00000000'
                                               'AE' '10800004' '8CC8' '8ED8')
LAID_OUT_WORD = 256 + 20
LOAD_SEGMENT = 0x1234
WIDTHS = (1024, 1280, 1920)


def laid_out_pairs(f):
    """The samples (two headers, the inspector, instructions) and the
    program above against its memory image."""
    exe = fixtures.program(LAID_OUT_CODE, [(LAID_OUT_WORD, 0)]) + b'Text the program reads from its own file.'
    image = fixtures.write('LAIDOUT.IMG', fixtures.memory_image(exe, LOAD_SEGMENT))
    return [Pair([f['PROG.EXE'], f['PROG2.EXE']], '', 0), Pair([fixtures.write('LAIDOUT.EXE', exe), image], '', 0x100)]


def text_faults(seen):
    """What text-fits found, each kind of box once, with its first text."""
    faults = {}
    for c in seen['cut']:
        faults.setdefault('%s cut by %s' % (c['where'], c['past']), c['text'])
    for w in seen['wrapped']:
        faults.setdefault('%s wrapped' % w['where'], w['text'])
    return '; '.join('%s (%r)' % (what, text[:50]) for what, text in faults.items())


def check_wide(driver, url, f):
    """At 1024, 1280 and 1920 px, at the first block of each pair and with
    the cursor taken 16 rows up and back, which leaves its row the grid's
    last, no text of the Compare view is cut and none of its lines (a
    row, a cell, a title) takes two: tests/web/probes/text-fits.js."""
    open_page(driver, url)
    panel = driver.find('#panel-compare')
    for pair in laid_out_pairs(f):
        if not run_pair(driver, pair, driver.engine + ': laid out'):
            continue
        control(driver, 'Next difference').click()
        page.expect(lambda: call(driver, 'kinds-state')['instructions'], lambda seen: all(seen),
                    '%s: the instructions at the first block of %s' % (driver.engine, pair.paths[1]))
        for scrolled in (False, True):
            if scrolled:
                driver.script('arguments[0].focus()', call(driver, 'region-grid', 'File2 bytes'))
                driver.press(*['ArrowUp'] * fixtures.SHOWN + ['ArrowDown'] * fixtures.SHOWN)
            for width in WIDTHS:
                driver.window(width, 900)
                shown = driver.script('return document.documentElement.clientWidth')
                page.expect(lambda: call(driver, 'text-fits', panel), lambda seen: not seen['cut'] and not seen['wrapped'],
                            lambda seen: '%s: at %d CSS px, %s%s: %s' % (
                                driver.engine, shown, os.path.basename(pair.paths[1]),
                                ', scrolled' if scrolled else '', text_faults(seen)), timeout=3)
    driver.window(1100, 900)


PICTURE_WIDTH = 1280


def take_screenshot(driver, url, program, path):
    """The README's picture: a program (FreeDOS's COMMAND.COM, from the
    stage) against its memory image at segment 1234h, at its first block,
    from the run's command line to the page's end: the map, the two
    headers, the status, the summary of the relocated words, both files'
    bytes with File2's end, the instructions there and the report; the
    bytes scrolled up so that File2's fill most of its grid, nothing
    focused."""
    image = fixtures.write('COMMAND.DMP', fixtures.memory_image(open(program, 'rb').read(), LOAD_SEGMENT))
    driver.window(PICTURE_WIDTH, 1000)
    open_page(driver, url)
    pair = Pair([program, image], '', 0x100)  # an image is no MZ file: tresk's addresses start at 100h
    if not run_pair(driver, pair, 'the picture'):
        return
    control(driver, 'Next difference').click()
    first = pair.status(pair.blocks[0][0])
    seen = page.expect(lambda: call(driver, 'kinds-state'),
                       lambda seen: seen['status'] == first and seen['summary'] and all(seen['instructions']),
                       lambda seen: 'the picture at the first block, %r: the status %r, the summary %r, the '
                       'instructions %s' % (first, seen['status'], seen['summary'], seen['instructions']))
    if not seen or not check('not found' not in report_text(driver), 'the picture: the report says not found'):
        return
    first_row = lambda: call(driver, 'byte-view-state')['sides'][1][0]['address']
    jumped = first_row()
    grid = call(driver, 'region-grid', 'File2 bytes')
    row = driver.script("return arguments[0].querySelector('[role=row]')", grid)
    driver.wheel(grid, int(-9.5 * call(driver, 'box', row)['height']))
    page.expect(first_row, lambda seen: seen != jumped, 'the picture: the bytes scrolled up')
    driver.script('document.activeElement.blur()')
    # No scroll bar in the picture; the script below scrolls the page.
    driver.script("document.documentElement.style.overflow = 'hidden'")
    # From the run's command line, which names both files, to the page's end.
    start = driver.script("return document.querySelector('#panel-compare .result').getBoundingClientRect().top"
                          " + window.scrollY - 8")
    height = driver.script('return document.documentElement.scrollHeight') - start
    driver.window(PICTURE_WIDTH, height + driver.script('return window.outerHeight - window.innerHeight'))
    driver.script('window.scrollTo(0, arguments[0])', start)
    driver.screenshot(path)
    driver.window(1100, 900)


def check_accessibility(driver, url, f, axe):
    """axe-core's audit of the page at its start, after a run of each tool
    and after a failed run: no violation."""
    source = open(axe, encoding='utf-8').read()
    open_page(driver, url)
    driver.script(source + '\nwindow.axe = axe;')
    def failed_run():
        control(driver, 'Compare').click()
        pick(driver, 'First file', f['PROG.EXE'])
        run_with_file_gone(driver, 'Second file', 'gone.bin')

    states = [('at the start', lambda: None),
              ('after tresk', lambda: run_case(driver, {'program': 'tresk', 'files': [f['PROG.EXE'], f['PROG2.EXE']],
                                                        'options': ''})),
              ('after vondle', lambda: run_case(driver, {'program': 'vondle', 'files': [f['PROG.EXE']]})),
              ('after a failed run', failed_run)]
    for state, reach in states:
        reach()
        violations = call_async(driver, 'accessibility-audit', timeout=120)
        check(violations == [], '%s: accessibility %s: %s' % (driver.engine, state, violations))


def saves_and_copies(driver, url, downloads, by_args):
    open_page(driver, url)
    for args in ('PROG.EXE PROG2.EXE', 'café.exe', 'prög %s.EXE ünï.exe'):
        check_save(driver, downloads, *by_args[args])
    for args in ('PROG.EXE PROG2.EXE -H100', 'prög %s.EXE ünï.exe'):
        check_copy(driver, *by_args[args])
