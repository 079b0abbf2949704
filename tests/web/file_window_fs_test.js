// SPDX-License-Identifier: BSD-2-Clause
// The worker's file system (web/worker/file-window-fs.js) under node, on
// files made here: the program's reads served from windows, read in the
// worker or, where the browser refuses the worker, asked of the page and
// waited for the way emscripten's Asyncify waits (the read returns while
// the stack unwinds and is made again as it rewinds); and a refused file
// a read error, never a file not found.
//
//   node tests/web/file_window_fs_test.js
'use strict';

const vm = require('vm');
const { checks } = require('./checks.js');
const { WEB, siteModules } = require('./site_scripts.js');

const kErrnoIo = 29;
const kErrnoNoEntry = 44;
const kWindow = 5;

const { check, finish } = checks('file window fs');

// A picked file: its bytes, and what the browser says when the worker
// (refuseHere) or the page (refuseOnPage) reads it from byte hereFrom or
// pageFrom on.
function pickedFile(bytes, refuseHere, refuseOnPage, hereFrom, pageFrom) {
    const file = {
        size: bytes.length,
        lastModified: 0,
        slice: (start, end) => ({ start, end: Math.min(end, bytes.length), file }),
        bytes,
        here: { reason: refuseHere, from: hereFrom || 0 },
        page: { reason: refuseOnPage, from: pageFrom || 0 },
    };
    return file;
}

function refusedAt(refusal, start) {
    return refusal.reason && start >= refusal.from ? refusal.reason : null;
}

// A fresh worker: the script in a context of its own, with
// FileReaderSync and, for the page's way, Asyncify.
function worker(withAsyncify) {
    const context = {
        FileReaderSync: function () {
            this.readAsArrayBuffer = (blob) => {
                const piece = blob.file ? blob : { start: 0, end: blob.size, file: blob };
                const reason = refusedAt(piece.file.here, piece.start);
                if (reason)
                    throw { name: reason };
                reads.push(['worker', piece.start, piece.end]);
                return piece.file.bytes.slice(piece.start, piece.end).buffer;
            };
        },
    };
    const reads = [];
    if (withAsyncify) {
        const State = { Normal: 0, Unwinding: 1, Rewinding: 2 };
        context.Asyncify = {
            State, state: State.Normal,
            handleSleep(start) {
                if (this.state === State.Rewinding) {
                    this.state = State.Normal;
                    return;
                }
                this.woken = false;
                start(() => { this.woken = true; });
                if (!this.woken)
                    this.state = State.Unwinding;
            },
        };
    }
    vm.createContext(context);
    context.FileWindowFs = siteModules(WEB, ['worker/file-window-fs.js'], ['FileWindowFs'], context).FileWindowFs;
    return { context, reads };
}

function fakeFs() {
    let id = 0;
    return {
        ErrnoError: function (code) { this.errno = code; },
        createNode: (parent, name, mode) => ({ id: ++id, name, mode, parent }),
        isFile: (mode) => (mode & 0o170000) === 0o100000,
    };
}

// Mounts the files; returns what the program sees of them and what the
// page was asked.
function mount(files, withAsyncify, pageWindow) {
    const { context, reads } = worker(withAsyncify);
    const FS = fakeFs();
    const asked = [];
    const refused = [];
    let delivered = 0;
    const fileSystem = context.FileWindowFs.make(FS, {
        windowBytes: kWindow,
        pageWindowBytes: pageWindow,
        onRead: (count) => { delivered += count; },
        askPage: (index, start, end, answer) => asked.push({ index, start, end, answer }),
        onRefused: (name, reason) => refused.push(name + ' ' + reason),
    });
    const root = fileSystem.mount({ opts: { files: files.map((file, i) => ({ path: 'F' + i, file })) } });
    const page = {
        // The page's answer to its oldest question (or the one at `at`),
        // as runner.js gives it.
        answer(at) {
            const { index, start, end, answer } = asked.splice(at || 0, 1)[0];
            const file = files[index];
            const reason = refusedAt(file.page, start);
            reads.push(['page', start, end]);
            if (reason)
                answer(null, reason);
            else
                answer(new Uint8Array(file.bytes.slice(start, end)));
        },
    };
    let ready = false;
    fileSystem.prepare(() => { ready = true; });
    // Each first window answered as it is asked, the windows asked
    // ahead left on their way.
    while (!ready && asked.length > 0)
        page.answer(asked.length - 1);
    const nodeOf = (i) => root.contents['F' + i];
    return {
        FS, context, reads, asked, refused, page, ready,
        delivered: () => delivered,
        unwound: 0,
        open(i) {
            const stream = { node: nodeOf(i) };
            nodeOf(i).stream_ops.open(stream);
            return stream;
        },
        // One read() of the program: the bytes, or the errno it fails with.
        // A read that waits for the page returns nothing while the stack
        // unwinds; the page answers its questions in turn until one wakes
        // the program, and the same read is made again as the stack
        // rewinds. unwound counts the reads that waited.
        read(stream, position, length) {
            const buffer = new Uint8Array(length);
            const op = () => stream.node.stream_ops.read(stream, buffer, 0, length, position);
            try {
                let count = op();
                const asyncify = context.Asyncify;
                if (asyncify && asyncify.state === asyncify.State.Unwinding) {
                    check(count === 0, 'a read that waits delivers nothing yet');
                    asyncify.state = asyncify.State.Normal;
                    ++this.unwound;
                    while (!asyncify.woken && asked.length > 0)
                        page.answer();
                    check(asyncify.woken, 'the page\'s answer wakes the program');
                    asyncify.state = asyncify.State.Rewinding;
                    count = op();
                    check(asyncify.state === asyncify.State.Normal, 'the rewound read ends the rewinding');
                }
                return Array.from(buffer.subarray(0, count));
            } catch (error) {
                return 'errno ' + error.errno;
            }
        },
    };
}

const data = Array.from({ length: 23 }, (_, i) => i * 7 & 0xFF);
const part = (start, end) => data.slice(start, end);

// Each way, the program's reads across windows and past the end.
for (const [way, refuseHere, withAsyncify] of [['in the worker', null, false], ['by the page', 'NotReadableError', true]]) {
    const run = mount([pickedFile(new Uint8Array(data), refuseHere, null)], withAsyncify);
    check(run.ready, way + ': ready');
    const stream = run.open(0);
    check(JSON.stringify(run.read(stream, 0, 3)) === JSON.stringify(part(0, 3)), way + ': the first bytes');
    check(JSON.stringify(run.read(stream, 3, 4)) === JSON.stringify(part(3, 7)), way + ': a read across the window\'s end');
    check(JSON.stringify(run.read(stream, 7, 12)) === JSON.stringify(part(7, 19)), way + ': a read longer than a window');
    check(JSON.stringify(run.read(stream, 2, 3)) === JSON.stringify(part(2, 5)), way + ': a read back before the window');
    check(JSON.stringify(run.read(stream, 20, 10)) === JSON.stringify(part(20, 23)), way + ': a read cut at the end');
    check(JSON.stringify(run.read(stream, 23, 4)) === '[]', way + ': a read at the end');
    check(run.delivered() === 3 + 4 + 12 + 3 + 3, way + ': every byte delivered is counted: ' + run.delivered());
    check(run.refused.length === 0, way + ': nothing refused');
    const by = run.reads.map((r) => r[0]);
    check(by.every((who) => who === (refuseHere ? 'page' : 'worker')), way + ': every window read ' + way + ': ' + by);
    check(run.reads.every((r) => r[2] - r[1] <= Math.max(kWindow, 12)), way + ': read in windows, never whole');

    // Byte by byte, each window is read once, and is a window long.
    const scan = mount([pickedFile(new Uint8Array(data), refuseHere, null)], withAsyncify);
    const scanned = scan.open(0);
    let bytes = [];
    for (let at = 0; at <= data.length; ++at)
        bytes = bytes.concat(scan.read(scanned, at, 1));
    check(JSON.stringify(bytes) === JSON.stringify(data), way + ': byte by byte, the bytes');
    check(JSON.stringify(scan.reads.map((r) => [r[1], r[2]])) === '[[0,5],[5,10],[10,15],[15,20],[20,23]]',
        way + ': byte by byte, each window once: ' + JSON.stringify(scan.reads));
}

// The page's windows have a size of their own: a file read here in
// windows of 5 bytes, one read by the page in windows of 4.
{
    const run = mount([pickedFile(new Uint8Array(data), null, null),
        pickedFile(new Uint8Array(data), 'NotReadableError', null)], true, 4);
    const here = run.open(0);
    const byPage = run.open(1);
    const got = [[], []];
    for (let at = 0; at < data.length; at += 2) {
        got[0] = got[0].concat(run.read(here, at, 2));
        got[1] = got[1].concat(run.read(byPage, at, 2));
    }
    check(JSON.stringify(got) === JSON.stringify([data, data]), 'windows of each size: the bytes');
    const sizes = (who) => run.reads.filter((r) => r[0] === who && r[2] < data.length).map((r) => r[2] - r[1]);
    const sized = sizes('worker').every((n) => n === 5) && sizes('page').every((n) => n === 4) &&
        sizes('page').length > 0 && sizes('worker').length > 0;
    check(sized, 'windows of each size: 5 read here, 4 by the page: ' + JSON.stringify(run.reads));
}

// Seeks, as the program's fseek makes them: from the start, from here,
// from the end; none before the start.
{
    const run = mount([pickedFile(new Uint8Array(data), null, null)], false);
    const stream = run.open(0);
    stream.position = 4;
    const seek = (offset, whence) => {
        try {
            return stream.node.stream_ops.llseek(stream, offset, whence);
        } catch (error) {
            return 'errno ' + error.errno;
        }
    };
    check(seek(0, 0) === 0 && seek(3, 0) === 3 && seek(3, 1) === 7 && seek(-3, 2) === 20 && seek(0, 2) === 23,
        'seeks from the start, from here and from the end');
    check(seek(-5, 1) === 'errno 28' && seek(-1, 0) === 'errno 28', 'no seek before the start');
}

// Folders: each named once, a file under each level.
{
    const { context } = worker(false);
    const fileSystem = context.FileWindowFs.make(fakeFs(), {
        windowBytes: kWindow, onRead: () => {}, askPage: () => {}, onRefused: () => {},
    });
    const one = pickedFile(new Uint8Array(1), null, null);
    const root = fileSystem.mount({ opts: { files: [
        { path: 'A.EXE', file: one }, { path: '2/A.EXE', file: one }, { path: '2/x/B', file: one },
    ] } });
    const two = root.contents['2'];
    const placed = root.contents['A.EXE'].file === one && two && two.contents['A.EXE'].file === one &&
        two.contents.x.contents.B.file === one && Object.keys(root.contents).length === 2;
    check(placed, 'files at their paths, each folder once');
}

// A file the worker may read, beside one it may not: each its own way.
{
    const run = mount([pickedFile(new Uint8Array(data), null, null), pickedFile(new Uint8Array(data), 'NotReadableError', null)], true);
    run.read(run.open(0), 10, 2);
    run.read(run.open(1), 10, 2);
    // The page's second read is the window it was asked ahead (5..10),
    // which the read at 10 passes by.
    check(JSON.stringify(run.reads.map((r) => r[0])) === '["worker","page","worker","page","page"]',
        'each file is read its own way: ' + JSON.stringify(run.reads));
}

// By the page, each file's next window is asked ahead while the program
// reads the one it has: one question ahead per file, never more; an answer
// already here serves the read without waiting; answers for two files
// taken in either order; a refusal in a window asked ahead is the
// program's error only when it reads there.
{
    const files = [pickedFile(new Uint8Array(data), 'NotReadableError', null),
        pickedFile(new Uint8Array(data.map((x) => x ^ 0xFF)), 'NotReadableError', null)];
    const run = mount(files, true);
    const a = run.open(0);
    const b = run.open(1);
    check(JSON.stringify(run.asked.map((q) => [q.index, q.start, q.end])) === '[[0,5,10],[1,5,10]]',
        'read ahead: each file\'s second window asked before the program reads: ' +
        JSON.stringify(run.asked.map((q) => [q.index, q.start, q.end])));
    run.page.answer(1);
    check(JSON.stringify(run.read(b, 5, 5)) === JSON.stringify(data.slice(5, 10).map((x) => x ^ 0xFF)) &&
        run.unwound === 0, 'read ahead: a window already here is read without waiting');
    check(JSON.stringify(run.read(a, 5, 5)) === JSON.stringify(part(5, 10)) && run.unwound === 1,
        'read ahead: a window still on its way is waited for');
    check(JSON.stringify(run.asked.map((q) => [q.index, q.start, q.end])) === '[[1,10,15],[0,10,15]]',
        'read ahead: the window after it asked at once: ' +
        JSON.stringify(run.asked.map((q) => [q.index, q.start, q.end])));
    let most = 0;
    const bytes = [[], []];
    for (let at = 10; at < data.length; at += 2) {
        bytes[0] = bytes[0].concat(run.read(a, at, 2));
        bytes[1] = bytes[1].concat(run.read(b, at, 2));
        most = Math.max(most, run.asked.length);
    }
    const both = JSON.stringify(bytes[0]) === JSON.stringify(part(10, 23)) &&
        JSON.stringify(bytes[1]) === JSON.stringify(data.slice(10).map((x) => x ^ 0xFF));
    check(both, 'read ahead: both files\' bytes, window after window');
    check(most <= 2 && run.asked.length === 0, 'read ahead: at most one question ahead per file: ' + most);

    // Reads of 3 bytes, most across a window's end, as the program's
    // reads fall: each window read once, the one asked ahead.
    const across = mount([pickedFile(new Uint8Array(data), 'NotReadableError', null)], true);
    const d = across.open(0);
    let got = [];
    for (let at = 0; at < data.length; at += 3)
        got = got.concat(across.read(d, at, 3));
    check(JSON.stringify(got) === JSON.stringify(data), 'read ahead: reads across the windows\' ends, the bytes');
    check(JSON.stringify(across.reads.map((r) => [r[1], r[2]])) === '[[0,5],[5,10],[10,15],[15,20],[20,23]]',
        'read ahead: reads across the windows\' ends, each window once: ' + JSON.stringify(across.reads));

    // A read longer than a window, from where the window asked ahead
    // starts, is not served by that shorter window.
    const long = mount([pickedFile(new Uint8Array(data), 'NotReadableError', null)], true);
    check(JSON.stringify(long.read(long.open(0), 5, 12)) === JSON.stringify(part(5, 17)),
        'read ahead: a read longer than a window from the start of the one asked ahead');

    const refusedAhead = mount([pickedFile(new Uint8Array(data), 'NotReadableError', 'NotFoundError', 0, 5)], true);
    const c = refusedAhead.open(0);
    refusedAhead.page.answer();
    check(JSON.stringify(refusedAhead.read(c, 0, 5)) === JSON.stringify(part(0, 5)) &&
        refusedAhead.refused.length === 0, 'read ahead: a window refused ahead is no error before it is read');
    const refusedWhenRead = refusedAhead.read(c, 5, 1) === 'errno ' + kErrnoIo &&
        JSON.stringify(refusedAhead.refused) === '["F0 NotFoundError"]';
    check(refusedWhenRead, 'read ahead: and a read error with the browser\'s reason when it is: ' + refusedAhead.refused);
}

// Refused at the first window or later, in the worker or (the worker
// refusing every read, as WebKit's does for a page from disk) by the
// page: a read error with the browser's last word, whatever it is, and
// never a file not found.
for (const reason of ['NotFoundError', 'NotReadableError', 'AbortError', 'SecurityError']) {
    for (const [when, from] of [['at the first window', 0], ['later', 10]]) {
        for (const [way, withAsyncify] of [['in the worker', false], ['by the page', true]]) {
            const what = reason + ' ' + when + ', ' + way;
            const file = withAsyncify ? pickedFile(new Uint8Array(data), 'NotReadableError', reason, 0, from) :
                pickedFile(new Uint8Array(data), reason, null, from);
            const run = mount([file], withAsyncify);
            let stream;
            try {
                stream = run.open(0);
            } catch (error) {
                check(false, what + ': the open fails with errno ' + error.errno);
                continue;
            }
            const first = run.read(stream, 0, 3);
            const later = run.read(stream, 12, 3);
            if (from === 0)
                check(first === 'errno ' + kErrnoIo, what + ': the first read is a read error: ' + first);
            else
                check(JSON.stringify(first) === JSON.stringify(part(0, 3)), what + ': the bytes before it');
            check(later === 'errno ' + kErrnoIo, what + ': a read error: ' + later);
            check(run.read(stream, 0, 3) === 'errno ' + kErrnoIo, what + ': and so it stays');
            check(JSON.stringify(run.refused) === JSON.stringify(['F0 ' + reason]), what + ': the page hears it once: ' + run.refused);
            const pageReads = run.reads.filter((r) => r[0] === 'page').length;
            // By the page: the first window, then one asked ahead (5..10),
            // which the read at 12 passes by.
            check(pageReads === (withAsyncify ? (from === 0 ? 1 : 3) : 0),
                what + ': the page reads the windows up to the refused one once each: ' + pageReads);
            check(first !== 'errno ' + kErrnoNoEntry && later !== 'errno ' + kErrnoNoEntry, what + ': never not found');
        }
    }
}

// Without Asyncify the page cannot help: a file the worker may not read
// is a read error, and the page is not asked.
{
    const run = mount([pickedFile(new Uint8Array(data), 'NotReadableError', null)], false);
    check(run.read(run.open(0), 0, 3) === 'errno ' + kErrnoIo && run.asked.length === 0 && run.reads.length === 0,
        'no Asyncify: a read error, the page not asked');
}

// An empty file is read whole, so that a file gone since it was picked
// fails even though it has no bytes to read.
{
    const run = mount([pickedFile(new Uint8Array(0), null, null)], false);
    check(JSON.stringify(run.read(run.open(0), 0, 3)) === '[]', 'an empty file reads as empty');
    const gone = mount([pickedFile(new Uint8Array(0), 'NotFoundError', null)], false);
    check(gone.read(gone.open(0), 0, 3) === 'errno ' + kErrnoIo, 'an empty file gone is a read error');
}

finish((count) => count + ' checks passed');
