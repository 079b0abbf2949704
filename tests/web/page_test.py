#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Drives the browser page (build-web/site/) as a user does, through its
labelled controls, in each of the three engines (tests/web/browsers.py:
Chromium, Firefox, WebKit), from file:// and from a local server, and
checks it against the native programs on the same files. Each area's
checks are a module of their own, run here from one table (checks()):

  - reports_test.py: a table of cases of both programs, each report,
    exit status and command line against the native programs; tresk at
    the ends of its scan's chunks (Chromium); the page's disassembler;
  - pictures_test.py: the difference map and vondle's layout of each
    case against the files' bytes and vondle's own report, and the map of
    a report longer than the page shows;
  - byte_view_test.py and kinds_test.py: the Compare tool's byte view and
    what each difference is;
  - numbering_test.py: the Compare tool's one numbering of addresses, and
    decoding begun per file;
  - real_programs_test.py: what the Compare tool says of real DOS
    programs, against their memory images, a changed instruction and an
    unrelated file;
  - header_bytes_test.py: the Header tool's bytes, field by field against
    vondle's report;
  - controls_test.py: runs by keyboard alone, Save, Copy, narrow and
    zoomed layouts, the Compare view's text whole at laptop widths and
    wider, an accessibility audit (axe-core);
  - limits_test.py: the bad inputs, progress and memory while a big pair
    runs (in a browser of its own, from a fresh page), Cancel;
  - requests_test.py: the page from disk and served, no console error
    and no request outside the page's own files.

What a driver cannot do is said in the output ("not in ENGINE: ...").

  page_test.py SITE NATIVE_TREE WORK NODE_MODULES ENGINES [SCREENSHOT PROGRAM]

ENGINES: a comma-separated list of chromium, firefox, webkit. SCREENSHOT:
the README's picture to write in Chromium, of PROGRAM against its memory
image (controls_test.take_screenshot).
DRAVELIN_WEB_CHECKS=words,... runs only the checks whose names hold one of
the words ("cases" the table of cases, "narrow", "accessibility"), for
working on one of them.
"""
import os
import sys
import time

import browsers
import byte_view_test
import controls_test
import fixtures
import header_bytes_test
import kinds_test
import limits_test
import numbering_test
import page_driver as page
import pictures_test
import real_programs_test
import reports_test
import requests_test

SITE, NATIVE, WORK, NODE_MODULES = (os.path.abspath(a) for a in sys.argv[1:5])
page.configure(SITE, NATIVE, WORK, NODE_MODULES)
ENGINES = sys.argv[5].split(',')
SCREENSHOT, PROGRAM = (os.path.abspath(a) for a in sys.argv[6:8]) if len(sys.argv) > 7 else (None, None)
ONLY = [word for word in os.environ.get('DRAVELIN_WEB_CHECKS', '').split(',') if word]


def chosen(what):
    return not ONLY or any(word in what for word in ONLY)


def check_case(driver, case, n, native, label):
    if reports_test.check_case(driver, case, n, native, label):
        pictures_test.check_pictures(driver, case, native[0], label)


def run_table(driver, table, natives, where):
    """Runs every case; the number of cases that held."""
    held = 0
    for n, case in enumerate(table):
        label = '%s: %s %s (%s)' % (driver.engine, case['program'], ' '.join(natives[n][2]), where)
        held += page.held(label, lambda: check_case(driver, case, n, natives[n], label))
    return held


def check_big_run_alone(engine, url, big, where, allowed):
    """limits_test.check_big_run in a browser started for it and quit
    after, so that the memory grows from a fresh page's: after the other
    runs WebKit's processes started the big pair at 1.8 GiB, and a run
    that read both files whole grew them by no more than their collector
    gave back."""
    folder = os.path.join(WORK, engine, 'memory-' + ('file' if url.startswith('file:') else 'server'))
    os.makedirs(folder)
    driver = browsers.start(engine, folder, node_modules=NODE_MODULES)
    try:
        limits_test.check_big_run(driver, url, big, where)
        requests_test.check_logs(driver, allowed, where + ', the big pair')
    finally:
        driver.quit()


def checks(engine, f, table, natives, big, downloads, allowed):
    """The checks after the table of cases: (what, the ways the page is
    opened for it, the engines it runs in or None for all, how it runs
    given the driver and the page's address)."""
    by_args = {' '.join(native[2]): (case, native) for case, native in zip(table, natives)}
    keyed = {'-H100': by_args['PROG.EXE PROG2.EXE -H100'][1], '-X': by_args['PROG.EXE -X'][1]}
    alone = lambda where: lambda d, url: check_big_run_alone(engine, url, big, where, allowed[url])
    return [
        ('runs by keyboard alone', ['server'], None, lambda d, url: controls_test.check_keyboard(d, url, f, keyed)),
        ('the map by its keys', ['file://'], None, lambda d, url: pictures_test.check_difference_map_keys(d, url, f)),
        ('the byte view', ['file://'], None, lambda d, url: byte_view_test.check_byte_view(d, url, 'file://')),
        ('the byte view served', ['server'], None,
         lambda d, url: byte_view_test.check_byte_view(d, url, 'server', every_pair=False)),
        ('the byte view by keyboard', ['file://'], None, lambda d, url: byte_view_test.check_byte_view_keyboard(d, url, f)),
        ('the byte view after other runs', ['file://', 'server'], None,
         lambda d, url: byte_view_test.check_cleared(d, url, f, big)),
        ('a report longer than its view keeps', ['file://'], None,
         lambda d, url: byte_view_test.check_long_report(d, url, byte_view_test.long_report_pair())),
        ('the map of a report longer than its view', ['file://'], None, pictures_test.check_long_map),
        ('the map\'s kinds', ['file://'], None, pictures_test.check_map_kinds),
        ('what each difference is', ['file://', 'server'], None, kinds_test.check_kinds),
        ('one numbering', ['file://'], None, numbering_test.check_numbering),
        ('the Compare view legible at 1024 px and wider', ['file://'], None,
         lambda d, url: controls_test.check_wide(d, url, f)),
        ('what real programs are said to be', ['file://'], None, real_programs_test.check_real_programs),
        ('Save and Copy', ['file://'], None, lambda d, url: controls_test.saves_and_copies(d, url, downloads, by_args)),
        ('bad inputs', ['file://'], None, lambda d, url: limits_test.check_bad_inputs(d, url, f)),
        ('the header\'s bytes', ['file://'], None,
         lambda d, url: header_bytes_test.check_header_bytes(d, url, 'file://')),
        ('the header\'s bytes served', ['server'], None,
         lambda d, url: header_bytes_test.check_header_bytes(d, url, 'server', header_bytes_test.SERVED)),
        ('the header\'s bytes by keyboard', ['file://'], None,
         lambda d, url: header_bytes_test.check_header_bytes_keyboard(d, url)),
        ('the header\'s bytes after a file that is not MZ', ['file://'], None,
         lambda d, url: header_bytes_test.check_not_mz_after(d, url, f)),
        ('the scan\'s places', ['file://'], ['chromium'], reports_test.check_scan_places),
        # Both ways: WebKit reads a page's files from disk in the page and
        # a served page's in the worker (where a worker left running after
        # Cancel goes on reading; one waiting for the page says nothing).
        ('a big pair\'s progress and memory', ['file://'], None, alone('file://')),
        ('a big pair\'s progress and memory served', ['server'], None, alone('server')),
        ('Cancel', ['file://'], None, lambda d, url: limits_test.check_cancel(d, url, f, big, 'file://')),
        ('Cancel served', ['server'], None, lambda d, url: limits_test.check_cancel(d, url, f, big, 'server')),
        ('jumps on two files of 3.9 GiB', ['file://'], None, byte_view_test.check_huge_jumps),
    ]


def test_engine(engine, f, table, natives, urls, allowed, held):
    """Runs everything in engine; held gets the number of cases that held
    from file:// and served."""
    downloads = os.path.join(WORK, engine, 'downloads')
    os.makedirs(downloads)
    driver = browsers.start(engine, os.path.join(WORK, engine), downloads, NODE_MODULES)
    big = fixtures.zero_pair(limits_test.BIG)
    try:
        print('web: %s %s' % (engine, driver.version))
        for way, url in urls.items() if chosen('cases') else ():
            page.open_page(driver, url)
            held[way] = run_table(driver, table, natives, way)
            reports_test.check_disassembler(driver, way)
            requests_test.check_logs(driver, allowed[url], way)
        for what, ways, engines, run in checks(engine, f, table, natives, big, downloads, allowed):
            if chosen(what) and (engines is None or engine in engines):
                for way in ways:
                    begun = time.time()
                    page.held(engine, lambda: run(driver, urls[way]))
                    print('web: %s: %s (%s) in %.0f s' % (engine, what, way, time.time() - begun), flush=True)
        requests_test.check_logs(driver, allowed[urls['file://']] + allowed[urls['server']], 'the other checks')
        if chosen('narrow'):
            controls_test.check_narrow(driver, urls['file://'], f)
        axe = os.path.join(NODE_MODULES, 'axe-core', 'axe.min.js')
        if not chosen('accessibility'):
            pass
        elif engine == 'chromium' and os.path.exists(axe):
            controls_test.check_accessibility(driver, urls['file://'], f, axe)
        elif engine == 'chromium':
            page.check(os.environ.get('CI') != 'true', 'the accessibility audit: axe-core is missing (npm ci)')
            print('web: skipped the accessibility audit: axe-core is missing (npm)')
        if engine == 'chromium' and SCREENSHOT:
            controls_test.take_screenshot(driver, urls['file://'], PROGRAM, SCREENSHOT)
    finally:
        for path in big:
            os.remove(path)
        driver.quit()


def main():
    started = time.time()
    f = fixtures.page_files()
    table = reports_test.cases(f)
    natives = [page.native_run(case, n) for n, case in enumerate(table)]
    server, urls, allowed = requests_test.serve(SITE)
    summary = []
    try:
        for engine in ENGINES:
            before, held, begun = len(page.failures), {}, time.time()
            page.held(engine, lambda: test_engine(engine, f, table, natives, urls, allowed, held))
            failed = len(page.failures) - before
            summary.append('web: %s: %d of %d cases held from file://, %d served; %s in %.0f s'
                           % (engine, held.get('file://', 0), len(table), held.get('server', 0),
                              'FAILED %d' % failed if failed else 'passed', time.time() - begun))
    finally:
        server.shutdown()
    for line in summary:
        print(line)
    print('web: %d cases of both programs in %s, twice (file:// and server), pictures, keyboard, Save, Copy, '
          'Cancel, progress, memory, bad inputs, narrow, zoomed and wide, accessibility: %s in %.0f s'
          % (len(table), ', '.join(ENGINES), 'FAILED %d' % len(page.failures) if page.failures else 'passed',
             time.time() - started))
    return 1 if page.failures else 0


if __name__ == '__main__':
    sys.exit(main())
