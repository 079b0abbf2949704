# SPDX-License-Identifier: BSD-2-Clause
"""The page from disk and served, for tests/web/page_test.py: its two
addresses (file:// and a local server on 127.0.0.1 of the site's
folder), and what each may load; the console and every request the page
makes, none outside its own files.
"""
import http.server
import socketserver
import threading

from page_driver import check, not_here, probe


def serve(site):
    """The site served from 127.0.0.1: (the server, {way: the page's
    address}, {the page's address: the prefixes its requests may have})."""

    class QuietHandler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=site, **kwargs)

        def log_message(self, *args):
            pass

    server = socketserver.ThreadingTCPServer(('127.0.0.1', 0), QuietHandler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    urls = {'file://': 'file://' + site + '/index.html', 'server': 'http://127.0.0.1:%d/index.html' % port}
    allowed = {urls['file://']: ['file://' + site + '/'], urls['server']: ['http://127.0.0.1:%d/' % port]}
    return server, urls, allowed


def check_logs(driver, allowed, where):
    e = driver.engine
    console = driver.console()
    if console is None:
        not_here(driver, 'the console as the driver reports it; errors, warnings and refused requests '
                 'the page saw after each load are checked')
        console = [{'text': text} for text in probe(driver, 'errors') or []]
    for entry in console:
        check(False, '%s: %s: console: %s' % (e, where, entry['text']))
    requests = driver.requests()
    if requests is None:
        not_here(driver, 'every request as the driver reports it; the page\'s own list of what it loaded is checked')
        requests = driver.script("return performance.getEntriesByType('resource').map((entry) => entry.name)")
    for url in requests:
        check(any(url.startswith(prefix) for prefix in allowed + ['blob:', 'data:']),
              '%s: %s: a request outside the page: %s' % (e, where, url))
