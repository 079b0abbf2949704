# SPDX-License-Identifier: BSD-2-Clause
"""Bad inputs and the limits of a run, for tests/web/page_test.py: Run
with no file, a file gone before Run, a file the browser refuses once the
run is under way, a run the page's machinery cannot carry out, a folder
and a file dropped from outside; progress and memory while a big pair
runs; Cancel on a big pair, the run's worker ended after it.
"""
import os

import browsers
import page_driver as page
from fixtures import write
from page_driver import call, call_async, check, clear_message, control, message, not_here, open_page, pick, \
    probe, report_text, run_case, run_with_file_gone, shown_count, wait_for_end

# Two files of zeros for the runs that take a while: read whole, they
# would grow the browser by far more than one's size.
BIG = 800 << 20


def check_bad_inputs(driver, url, f):
    e = driver.engine
    open_page(driver, url)
    clear_message(driver)
    control(driver, 'Run').click()
    check('No file chosen for First file' in wait_for_end(driver), e + ': Run with no file gives a line')

    pick(driver, 'Second file', f['old'])
    end = run_with_file_gone(driver, 'First file', 'gone.bin')
    check('can no longer be read' in end, e + ': a file deleted before Run gives a line (%r)' % end)

    # A file the browser refuses to read once the run is under way (here
    # deleted after the page's own look at Run) is the program's read
    # error and a line saying what the browser refused, never "not found".
    gone = write('refused.bin', b'here a moment longer')
    pick(driver, 'First file', f['old'])
    pick(driver, 'Second file', gone)
    call_async(driver, 'first-bytes-kept', timeout=30)
    os.remove(gone)
    clear_message(driver)
    control(driver, 'Run').click()
    end = wait_for_end(driver)
    report = report_text(driver) if shown_count(driver, 'Report') else ''
    check(end.startswith('Done: exit status 1.') and 'The browser refused to read refused.bin' in end and
          'Read error: refused.bin' in report and 'not found' not in report,
          e + ': a file the browser refuses is a read error (%r, report %r)' % (end, report[-60:]))
    open_page(driver, url)

    # A run the page's own machinery could not carry out.
    driver.script("DravelinRunner.run = () => ({ done: Promise.resolve({ failure: 'no worker here' }), cancel() {} })")
    pick(driver, 'Second file', f['new'])
    pick(driver, 'First file', f['old'])
    clear_message(driver)
    control(driver, 'Run').click()
    end = wait_for_end(driver)
    check(end == 'The run failed in this browser: no worker here' and control(driver, 'Run').enabled(),
          e + ': a failed run gives its line and leaves Run usable (%r)' % end)

    # A folder dropped on a slot, as the system's file manager drops one.
    folder = os.path.join(page.WORK, 'files', 'a folder')
    os.makedirs(folder, exist_ok=True)
    slot = control(driver, 'First file')
    box = call(driver, 'box', driver.script("return arguments[0].closest('.slot')", slot))
    x, y = box['x'] + box['width'] / 2, box['y'] + box['height'] - 6
    if not driver.drop_files(slot, x, y, [folder]):
        not_here(driver, 'files dropped from outside the browser (the driver cannot drag them)')
        return
    page.expect(lambda: message(driver), lambda line: 'is a folder' in line,
                lambda line: e + ': a dropped folder gives a line (%r)' % line, timeout=3)
    # A file dropped the same way fills the slot.
    driver.drop_files(slot, x, y, [f['new']])
    page.expect(lambda: driver.script('return arguments[0].files.length && arguments[0].files[0].name', slot),
                lambda name: name == 'new.com', e + ': a dropped file fills its slot', timeout=3)


def check_big_run(driver, url, big, where):
    """A big pair runs to its end with progress that moves through the run
    and with the browser's memory far below the files' size: they are read
    in windows, never whole."""
    e = driver.engine + ': ' + where
    open_page(driver, url)
    pick(driver, 'First file', big[0])
    pick(driver, 'Second file', big[1])
    before = browsers.resident_kib(driver.pids())
    peak = [before]

    def message_and_memory():
        peak[0] = max(peak[0], browsers.resident_kib(driver.pids()))
        return message(driver)

    clear_message(driver)
    control(driver, 'Run').click()
    end = page.wait_until(message_and_memory, page.run_ended, timeout=300)
    check(end.startswith('Done'), e + ': the big pair ran to its end (%r)' % end)
    grown = (peak[0] - before) * 1024
    print('web: %s: while the %d MiB pair ran, the browser\'s processes grew by %.0f MiB (of %.0f MiB at the start)'
          % (e, 2 * BIG >> 20, grown / 2 ** 20, before / 1024))
    # From a fresh page, both files of a 600 MiB pair read whole added
    # 1200 to 1600 MiB. A run by windows holds a few windows, but the
    # engines collect the windows' garbage late: on two cores WebKit's
    # processes grew by up to 550 MiB on that pair served, as much as on
    # a pair of 1 GiB files; hence files of 800 MiB, and less than one's
    # size.
    check(grown < BIG, e + ': the browser grew by %.0f MiB reading a %d MiB pair'
          % (grown / 2 ** 20, 2 * BIG >> 20))
    values = probe(driver, 'progress')
    between = sorted({value for value, top in values if 0 < value < top})
    check(len(between) >= 2, e + ': progress took %d values between its start and end during the run (%s)'
          % (len(between), between[:5]))


def check_cancel(driver, url, f, big, where):
    e = driver.engine + ': ' + where
    open_page(driver, url)
    run_case(driver, {'program': 'tresk', 'files': [f['old'], f['new']], 'options': ''})
    pick(driver, 'First file', big[0])
    pick(driver, 'Second file', big[1])
    clear_message(driver)
    control(driver, 'Run').click()
    progress = driver.script("return document.querySelector('[role=tabpanel]:not([hidden]) progress')")
    running = page.expect(lambda: (float(progress.attribute('value') or 0), message(driver)),
                          lambda seen: seen[0] > 0 and seen[1].startswith('Running'),
                          e + ': a run under way, its progress moving, before Cancel', timeout=20)
    control(driver, 'Cancel').click()
    cancelled_at = driver.script('return performance.now()')
    end = wait_for_end(driver)
    check(running and end.startswith('Cancelled'), e + ': Cancel ends a run under way (%r)' % end)
    # The run's worker is gone: ended by the page, after Cancel it said
    # nothing more, not even the end of its run.
    worker = page.expect(lambda: probe(driver, 'workers')[-1], lambda seen: 'ended' in seen,
                         e + ': the run\'s worker was not ended after Cancel')
    if worker:
        after = [(at - cancelled_at, kind) for at, kind in worker['messages']
                 if kind == 'done' or at > cancelled_at + 300]
        check(not after, e + ': the worker went on after Cancel: %s' % after[:3])
    check(control(driver, 'Run').enabled() and not control(driver, 'Cancel').enabled(),
          e + ': after Cancel, Run can be pressed again')
    check(shown_count(driver, 'Report') == 0, e + ': after Cancel no report stands, not even the last run\'s')
    pick(driver, 'First file', f['old'])
    pick(driver, 'Second file', f['new'])
    clear_message(driver)
    control(driver, 'Run').click()
    check(wait_for_end(driver).startswith('Done'), e + ': a run after Cancel')
