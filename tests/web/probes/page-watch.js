// SPDX-License-Identifier: BSD-2-Clause
// Watches, from inside the page, what a driver may not report, installed
// after each load: console errors and warnings, uncaught errors, requests
// the page's policy refused; each worker's messages and when the page
// ended it (terminate()); every value the progress bars take; the Blobs
// Save hands the browser; the text given to the clipboard. Read back as
// window.__probe.
'use strict';

function pageWatch() {
    if (window.__probe)
        return;
    const probe = window.__probe = { errors: [], workers: [], progress: [], blobs: [], copied: [] };
    const record = (text) => probe.errors.push(String(text));
    for (const level of ['error', 'warn']) {
        const original = console[level];
        console[level] = function () {
            record(level + ': ' + Array.from(arguments).join(' '));
            return original.apply(this, arguments);
        };
    }
    addEventListener('error', (event) => record('error: ' + event.message));
    addEventListener('unhandledrejection', (event) => record('unhandled rejection: ' + event.reason));
    document.addEventListener('securitypolicyviolation', (event) => record('refused by the policy: ' + event.blockedURI));
    const PageWorker = window.Worker;
    window.Worker = function (url, options) {
        const worker = new PageWorker(url, options);
        const seen = { messages: [] };
        probe.workers.push(seen);
        worker.addEventListener('message', (event) => seen.messages.push([performance.now(), event.data && event.data.kind]));
        const terminate = worker.terminate.bind(worker);
        worker.terminate = () => {
            seen.ended = performance.now();
            terminate();
        };
        return worker;
    };
    window.Worker.prototype = PageWorker.prototype;
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = function (object) {
        if (!(object instanceof Blob) || object.type !== 'text/javascript')
            probe.blobs.push(object);
        return createObjectURL.call(URL, object);
    };
    if (navigator.clipboard) {
        const writeText = navigator.clipboard.writeText.bind(navigator.clipboard);
        navigator.clipboard.writeText = (text) => {
            probe.copied.push(text);
            return writeText(text);
        };
    }
    for (const bar of document.querySelectorAll('progress'))
        new MutationObserver(() => probe.progress.push([bar.value, bar.max]))
            .observe(bar, { attributes: true, attributeFilter: ['value', 'max'] });
}
