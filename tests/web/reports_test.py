# SPDX-License-Identifier: BSD-2-Clause
"""The reports, for tests/web/page_test.py: a table of cases of both
programs, each run through the page's controls, its report (every byte),
exit status and command line (pasted into a shell in a folder that holds
the files under the names the page mounts) against the native programs
on the same files; in Chromium, tresk on pairs equal but for one byte at
the ends of its scan's chunks; and the page's disassembler decoding
in each engine.
"""
import page_driver as page
from fixtures import pattern, write
from page_driver import call_async, check, control, native_run, report_text, run_case, shell_run, view_text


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
        t('twin1', 'twin2', origin=0),
        t('utf1', 'utf2', origin=0),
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
        v('euro'),
        v('utf2'),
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


def check_case(driver, case, n, native, label):
    """Case n run on the page against the native run; whether its run
    ended with status 0, and so drew its picture."""
    output, status, args = native
    end = run_case(driver, case)
    if not check(end.startswith('Done'), label + ': the run ended with %r' % end):
        return False
    got = report_text(driver)
    check(got == view_text(output), label + ': the report differs from the native one (%d characters, native %d)'
          % (len(got), len(view_text(output))))
    shown_status = control(driver, 'Exit status').text()
    check(shown_status == str(status), label + ': exit status %s' % shown_status)
    # The command line pasted into a shell where the files are.
    command = control(driver, 'Command line').attribute('value')
    check(shell_run(command, n) == (output, status), label + ': in a shell %r does otherwise' % command)
    return status == 0


def check_scan_places(driver, url):
    """The page's tresk on a few pairs of 300 bytes equal but for one, at
    the first byte, the last, and the last of each of the scan's 128-byte
    chunks (which start after the first), against the native one:
    tests/web/scan_offsets_test.py tries every place under node."""
    page.open_page(driver, url)
    base = pattern(300, 11)
    for at in (0, 128, 256, 299):
        changed = bytearray(base)
        changed[at] ^= 0x40
        case = {'program': 'tresk', 'files': [write('scan/a.bin', base), write('scan/b%d.bin' % at, bytes(changed))],
                'options': ''}
        output, status, args = native_run(case, 'scan-%d' % at)
        end = run_case(driver, case)
        check(end.startswith('Done') and report_text(driver) == view_text(output),
              '%s: tresk %s: not the native report (%r)' % (driver.engine, ' '.join(args), end))


def check_disassembler(driver, where):
    """The page's disassembler, its module instantiated under the page's
    policy in this engine, on a relative call and a far jump."""
    texts = call_async(driver, 'decoded-texts', [0xE8, 0xFD, 0xFF, 0xEA, 0x78, 0x56, 0x34, 0x12], 0x100, timeout=60)
    check(texts == ['call 100h', 'jmp far 1234h:5678h'],
          '%s: %s: the disassembler in the page gives %r' % (driver.engine, where, texts))
