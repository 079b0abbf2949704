// SPDX-License-Identifier: BSD-2-Clause
// Runs tresk or vondle on picked files, each run a fresh program in a Web
// Worker of its own, as each run on the command line is a fresh process.
//
//   const run = DravelinRunner.run({ program: 'tresk', args: ['A.EXE', 'B.EXE', '-H100'],
//                                    files: [{ path: 'A.EXE', file: fileA }, ...],
//                                    onProgress: (bytesRead, bytesTotal) => {} });
//   run.done.then((result) => { ... });  // never rejects
//   run.cancel();
//
// result is { output: Uint8Array, status: number } (output: every byte the
// program wrote on standard output; also errorOutput, its error stream,
// refused: [{ path, reason }], each file the browser would not let the
// program read, its reads then the program's read errors, and pageReads,
// how many of its reads this page made, and blocks, where tresk found
// runs of differing pairs, worker/run-program.js),
// or { cancelled: true } after cancel(), or { failure: 'one line' } when
// the run itself could not happen (no worker, a wrong path, ...). Each
// file is mounted read-only at its relative path under the program's
// working folder and read in blocks straight from the File: by the worker
// where the browser lets it, otherwise by this page, block by block, as
// the worker asks (worker/file-window-fs.js).
//
// Needs programs.js loaded first (<script src="programs.js">). The worker
// is made from a Blob of script text: a page opened from disk (file://)
// may not start a worker from a file (Chromium and WebKit refuse it),
// fetch, or importScripts.
//
// Content-Security-Policy the page needs for this (tested in Chromium,
// Firefox and WebKit, from file:// and from a server):
//   script-src 'self' 'wasm-unsafe-eval'; worker-src blob:
// 'self' loads programs.js and runner.js (from file:// too); blob: admits
// the worker, which inherits the page's policy, so 'wasm-unsafe-eval'
// lets it compile the program's WebAssembly. Nothing else is needed: no
// connect-src (nothing is fetched), no 'unsafe-eval'. For example:
//   default-src 'none'; script-src 'self' 'wasm-unsafe-eval';
//   worker-src blob:; style-src 'self'; img-src 'self' blob: data:
/* global DravelinPrograms */
'use strict';

const DravelinRunner = (() => {
    // A relative path of names that are neither empty, '.' nor '..'.
    function isPlainPath(path) {
        if (typeof path !== 'string' || path === '')
            return false;
        return path.split('/').every((name) => name !== '' && name !== '.' && name !== '..');
    }

    function problemWith(request) {
        if (typeof DravelinPrograms === 'undefined')
            return 'The programs are missing: programs.js was not loaded.';
        if (!Object.prototype.hasOwnProperty.call(DravelinPrograms, request.program) ||
            request.program === 'worker')
            return 'There is no program named ' + String(request.program) + '.';
        if (!Array.isArray(request.args) || !request.args.every((arg) => typeof arg === 'string'))
            return 'The arguments must be a list of words.';
        const seen = {};
        const files = request.files || [];
        for (let i = 0; i < files.length; i++) {
            const entry = files[i];
            if (!entry || !isPlainPath(entry.path))
                return 'A file was given no usable name.';
            if (!(entry.file instanceof Blob))
                return 'The file for ' + entry.path + ' is not a file.';
            if (seen[entry.path])
                return 'Two files were given the same name, ' + entry.path + '.';
            seen[entry.path] = true;
        }
        return null;
    }

    // The worker's script: its own part, the program's WebAssembly handed
    // over as bytes, then em++'s script of the program.
    function workerScript(program) {
        const parts = DravelinPrograms[program];
        return new Blob([DravelinPrograms.worker,
            '\nModule.wasmBinary = Base64.decode("', parts.wasm, '");\n',
            parts.script], { type: 'text/javascript' });
    }

    function run(request) {
        let worker = null;
        let url = null;
        let settle;
        const done = new Promise((resolve) => {
            settle = (result) => {
                if (!settle)
                    return;
                settle = null;
                if (worker)
                    worker.terminate();
                if (url)
                    URL.revokeObjectURL(url);
                resolve(result);
            };
        });
        const cancel = () => {
            if (settle)
                settle({ cancelled: true });
        };

        const problem = problemWith(request || {});
        if (problem) {
            settle({ failure: problem });
            return { done, cancel };
        }
        try {
            url = URL.createObjectURL(workerScript(request.program));
            worker = new Worker(url);
        } catch (error) {
            settle({ failure: 'The program could not be started in this browser (' +
                (error && error.name || 'error') + ': ' + (error && error.message || error) + ').' });
            return { done, cancel };
        }
        worker.onmessage = (event) => {
            const message = event.data;
            if (!settle)
                return;
            if (message.kind === 'read') {
                readForWorker(message.id, request.files[message.file].file, message.start, message.end);
            } else if (message.kind === 'progress') {
                if (request.onProgress)
                    request.onProgress(message.bytesRead, message.bytesTotal);
            } else if (message.kind === 'done') {
                settle({ output: message.output, errorOutput: message.errorOutput,
                    status: message.status, refused: message.refused || [],
                    pageReads: message.pageReads || 0, blocks: message.blocks || null });
            } else if (message.kind === 'failure') {
                settle({ failure: message.message });
            }
        };
        worker.onerror = (event) => {
            event.preventDefault();
            settle({ failure: 'The program\'s worker failed' + (event.message ? ': ' + event.message : '.') });
        };
        worker.onmessageerror = () => {
            settle({ failure: 'The program\'s answer could not be read.' });
        };
        // A window the worker may not read itself: the page reads the slice
        // (the whole File when the window covers it, so that a file gone
        // since it was picked fails even when empty) and hands it over.
        function readForWorker(id, file, start, end) {
            const blob = start === 0 && end >= file.size ? file : file.slice(start, end);
            blob.arrayBuffer().then((bytes) => {
                if (settle)
                    worker.postMessage({ kind: 'window', id, bytes }, [bytes]);
            }, (error) => {
                if (settle)
                    worker.postMessage({ kind: 'window', id, failure: error && error.name || String(error) });
            });
        }
        worker.postMessage({
            kind: 'run',
            args: request.args,
            files: (request.files || []).map((entry) => ({ path: entry.path, file: entry.file })),
            windowBytes: request.windowBytes,
        });
        return { done, cancel };
    }

    return { run };
})();
