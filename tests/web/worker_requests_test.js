// SPDX-License-Identifier: BSD-2-Clause
// The page's runs under node, with every network interface a trap: the
// site's programs.js and runner.js in a page of their own, the worker
// runner.js starts made of the Blob it joins (the worker's script, the
// line that hands over the program's WebAssembly, em++'s script), and
// tresk and vondle run on the samples both ways the worker gets the
// files' bytes: read by the worker itself, and asked of the page, window
// by window. Each run gives the native program's report and status, and
// neither page nor worker calls fetch, XMLHttpRequest, WebSocket,
// EventSource, sendBeacon or importScripts: em++'s run-time names some
// of them (tests/web/site_policy_test.py lists where), and no run
// reaches them.
//
//   node tests/web/worker_requests_test.js SITE NATIVE_TREE
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const vm = require('vm');
const { siteModules } = require('./site_scripts.js');

const [site, native] = process.argv.slice(2).map((p) => path.resolve(p));
const samples = path.join(__dirname, '..', '..', 'samples');

const reached = [];
function trap(name) {
    return function () {
        reached.push(name);
        throw new Error(name + ' called');
    };
}
const kNetwork = ['fetch', 'XMLHttpRequest', 'WebSocket', 'EventSource', 'importScripts', 'WebTransport',
    'RTCPeerConnection', 'SharedWorker'];

// A global object as a browser gives a page or a worker: what the site's
// scripts use, each network interface a trap.
function browserGlobal(own) {
    const names = { console, setTimeout, clearTimeout, TextDecoder, TextEncoder, atob, btoa, performance,
        crypto: require('crypto').webcrypto, navigator: { sendBeacon: trap('sendBeacon') } };
    for (const name of kNetwork)
        names[name] = trap(name);
    const context = vm.createContext(Object.assign(names, own));
    context.self = vm.runInContext('this', context);
    return context;
}

// The Blob of both the picked files and the worker's script.
class Blob {
    constructor(parts, options) {
        this.bytes = Buffer.concat(parts.map((part) => Buffer.from(part)));
        this.size = this.bytes.length;
        this.type = options && options.type || '';
        this.lastModified = 0;
    }

    slice(start, end) {
        return new Blob([this.bytes.subarray(start, end)]);
    }

    arrayBuffer() {
        return Promise.resolve(new Uint8Array(this.bytes).buffer);
    }
}

// One page: programs.js and runner.js, whose workers run in contexts of
// their own, messages passed as a browser passes them, later.
function page(workerMayRead) {
    const blobs = new Map();
    const URL = {
        createObjectURL(blob) {
            const url = 'blob:null/' + blobs.size;
            blobs.set(url, blob);
            return url;
        },
        revokeObjectURL(url) {
            blobs.delete(url);
        },
    };
    class Worker {
        constructor(url) {
            const blob = blobs.get(url);
            if (!blob)
                throw new Error('a worker of ' + url + ', not a Blob of this page');
            const pageSide = this;
            this.ended = false;
            this.inside = browserGlobal({
                location: { href: url },
                postMessage(message) {
                    setImmediate(() => !pageSide.ended && pageSide.onmessage({ data: message }));
                },
                FileReaderSync: function () {
                    this.readAsArrayBuffer = (file) => {
                        if (!workerMayRead)
                            throw { name: 'NotReadableError' };
                        return new Uint8Array(file.bytes).buffer;
                    };
                },
            });
            vm.runInContext(blob.bytes.toString('latin1'), this.inside, { filename: 'worker' });
        }

        postMessage(message) {
            setImmediate(() => {
                if (this.ended)
                    return;
                try {
                    this.inside.onmessage({ data: message });
                } catch (error) {
                    this.onerror({ message: String(error), preventDefault() {} });
                }
            });
        }

        terminate() {
            this.ended = true;
        }
    }
    return siteModules(site, ['programs.js', 'engine/runner.js'], ['DravelinRunner'], browserGlobal({ Blob, URL, Worker }));
}

function nativeRun(program, args, files) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'worker-requests-'));
    try {
        for (const [name, bytes] of Object.entries(files))
            fs.writeFileSync(path.join(folder, name), bytes);
        const done = childProcess.spawnSync(path.join(native, program), args, { cwd: folder });
        return { output: done.stdout, status: done.status };
    } finally {
        fs.rmSync(folder, { recursive: true });
    }
}

let failures = 0;
function check(ok, what) {
    if (!ok) {
        console.log('worker requests: FAILED: ' + what);
        ++failures;
    }
    return ok;
}

async function main() {
    const files = {};
    for (const name of ['PROG.EXE', 'PROG2.EXE'])
        files[name] = fs.readFileSync(path.join(samples, name));
    const runs = [
        ['tresk', ['PROG.EXE', 'PROG2.EXE']],
        ['tresk', ['PROG.EXE', 'PROG2.EXE', '-H100']],
        ['vondle', ['PROG.EXE']],
    ];
    let count = 0;
    for (const workerMayRead of [true, false]) {
        const way = workerMayRead ? 'read by the worker' : 'read by the page';
        for (const [program, args] of runs) {
            const context = page(workerMayRead);
            const picked = args.filter((arg) => files[arg]).map((name) => ({ path: name, file: new Blob([files[name]]) }));
            // Windows of 1 KiB: several of each file, so that the page's
            // reads are waited for in the middle of the program's.
            const result = await context.DravelinRunner.run({ program, args, files: picked, windowBytes: 1024 }).done;
            ++count;
            const label = program + ' ' + args.join(' ') + ' (' + way + ')';
            const expected = nativeRun(program, args, files);
            if (!check(!result.failure, label + ': ' + result.failure))
                continue;
            check(Buffer.from(result.output).equals(expected.output) && result.status === expected.status,
                label + ': not the native report and status ' + expected.status + ' (status ' + result.status + ')');
            check(workerMayRead || result.pageReads > 1, label + ': the page read ' + result.pageReads + ' windows');
        }
    }
    check(reached.length === 0, 'a run called ' + [...new Set(reached)].join(', '));
    console.log('worker requests: ' + count + ' runs in the page\'s worker, no network interface called: ' +
        (failures ? 'FAILED ' + failures : 'passed'));
    process.exitCode = failures ? 1 : 0;
}

main().catch((error) => {
    console.log('worker requests: FAILED: ' + (error && error.stack || error));
    process.exitCode = 1;
});
