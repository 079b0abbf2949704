// SPDX-License-Identifier: BSD-2-Clause
// The worker's side of a run: one program, started once. The page's
// runner (runner.js) joins this script, a line that hands over the
// program's WebAssembly, and em++'s script of the program into the worker
// it starts, then posts it the run:
//   { kind: 'run', args: [argv[1]...], files: [{ path, file }], windowBytes }
// The worker answers with
//   { kind: 'read', id, file, start, end }        the page is to read bytes
//                                                 start..end of files[file]
//                                                 and answer { kind: 'window',
//                                                 id, bytes } or { kind:
//                                                 'window', id, failure:
//                                                 'NotReadableError' }; reads
//                                                 of several files may be
//                                                 asked at once
//   { kind: 'progress', bytesRead, bytesTotal }   now and then
//   { kind: 'done', output, errorOutput, status, refused, pageReads, blocks }
//                                                 the exact bytes and status;
//                                                 refused: [{ path, reason }],
//                                                 the files the browser would
//                                                 not let the program read;
//                                                 pageReads: how many reads
//                                                 the page made for it;
//                                                 blocks: where tresk's
//                                                 comparison found runs of
//                                                 differing pairs (tresk/
//                                                 difference_blocks.h), or
//                                                 null
//   { kind: 'failure', message }                  the run could not happen
// and the runner ends the worker after the last. The page is asked to
// read only where this worker may not (file-window-fs.js).
/* global OutputCapture, FileWindowFs */
'use strict';

(() => {
    // The program's reads are served from a window of this size per file
    // (file-window-fs.js). Each slice read of a File costs milliseconds
    // whatever its size, most in Chromium, so larger windows read faster:
    // on two 256 MiB files tresk takes 1.1 to 1.8 times as long with 8 MiB
    // windows as with 32 MiB ones in Chromium, and gains little past
    // 32 MiB (bench/web/), while the page's peak grows with the windows:
    // by some 110 MiB from 8 to 32 MiB in Chromium and Firefox, 300 MiB in
    // WebKit.
    const kWindowBytes = 32 * 1024 * 1024;
    // Where the page reads the windows (WebKit, a page opened from disk),
    // the windows read pile up in the page's process until the collector
    // frees them: with 32 MiB windows its peak rose from 490 MiB on two
    // 256 MiB files to 640 MiB on two 1 GiB ones, with 8 MiB windows it
    // stays near 360 MiB for both. The page reads each file's next window
    // while the program compares the current one, which makes up for the
    // smaller windows: on two 256 MiB files tresk took 1.13 times the
    // page's read floor with 8 MiB windows and 1.07 with 32 MiB ones, where
    // reading and comparing in turns took 1.40 and 1.06 (bench/web/, one
    // run each).
    const kPageWindowBytes = 8 * 1024 * 1024;
    const kProgressInterval = 50;  // milliseconds between progress messages
    const kWorkFolder = '/work';   // the program's working folder

    let pendingRun = null;
    let runtimeReady = false;
    let exitStatus = null;
    const runtimeMessages = [];
    const pageAnswers = {};     // by read id, who hears the page's answer
    let nextRead = 0;
    let pageReads = 0;
    let fileSystem = null;
    let finishRun = null;       // posts the run's end, once the program exits
    let differenceBlocks = null;

    function fail(message) {
        postMessage({ kind: 'failure', message });
    }

    // em++'s script takes the global Module when it starts (just after
    // this script) and adds its file system and callMain to it.
    const runtime = {
        print(text) { runtimeMessages.push(text); },
        printErr(text) { runtimeMessages.push(text); },
        onRuntimeInitialized() {
            runtimeReady = true;
            startWhenReady();
        },
        onExit(status) {
            exitStatus = status;
            if (finishRun)
                finishRun();
        },
        onDifferenceBlocks(blocks) {
            differenceBlocks = blocks;
        },
        onAbort(what) {
            fail('The program stopped unexpectedly: ' + (what || runtimeMessages.join(' ') || 'abort'));
        },
    };
    self.Module = runtime;

    self.onmessage = (event) => {
        const message = event.data;
        if (message.kind === 'window') {
            const answer = pageAnswers[message.id];
            delete pageAnswers[message.id];
            // A program woken by the answer may run to its exit(), which
            // ends it by throwing emscripten's ExitStatus up to here;
            // onExit has the status and has posted the run's end by then.
            try {
                answer(message.bytes ? new Uint8Array(message.bytes) : null, message.failure);
            } catch (failure) {
                if (exitStatus === null)
                    fail('The program stopped unexpectedly: ' + failure);
            }
            return;
        }
        pendingRun = message;
        startWhenReady();
    };

    function askPage(file, start, end, answer) {
        const id = nextRead++;
        pageAnswers[id] = answer;
        ++pageReads;
        postMessage({ kind: 'read', id, file, start, end });
    }

    function startWhenReady() {
        if (!pendingRun || !runtimeReady)
            return;
        const run = pendingRun;
        pendingRun = null;
        try {
            runProgram(run);
        } catch (failure) {
            fail('The program could not be run: ' + failure);
        }
    }

    function progressReporter(bytesTotal) {
        let bytesRead = 0;
        let lastReport = 0;
        return {
            count(bytes) {
                bytesRead += bytes;
                const now = Date.now();
                if (now - lastReport >= kProgressInterval) {
                    lastReport = now;
                    postMessage({ kind: 'progress', bytesRead, bytesTotal });
                }
            },
            finish() {
                postMessage({ kind: 'progress', bytesRead, bytesTotal });
            },
        };
    }

    function runProgram(run) {
        const FS = runtime.FS;
        const output = OutputCapture.capture(FS, 1);
        const errorOutput = OutputCapture.capture(FS, 2);

        const bytesTotal = run.files.reduce((sum, entry) => sum + entry.file.size, 0);
        const progress = progressReporter(bytesTotal);
        const refused = [];
        fileSystem = FileWindowFs.make(FS, {
            windowBytes: run.windowBytes || kWindowBytes,
            pageWindowBytes: run.windowBytes || kPageWindowBytes,
            onRead: progress.count,
            askPage,
            onRefused(path, reason) { refused.push({ path, reason }); },
        });
        FS.mkdir(kWorkFolder);
        FS.mount(fileSystem, { files: run.files }, kWorkFolder);
        FS.chdir(kWorkFolder);

        finishRun = () => {
            finishRun = null;
            progress.finish();
            const bytes = output.bytes();
            const errorBytes = errorOutput.bytes();
            const blocks = differenceBlocks;
            const moved = [bytes.buffer, errorBytes.buffer];
            if (blocks)
                moved.push(blocks.startsBefore.buffer, blocks.flags.buffer);
            postMessage({ kind: 'done', output: bytes, errorOutput: errorBytes, status: exitStatus,
                refused, pageReads, blocks }, moved);
        };
        fileSystem.prepare(() => {
            // exit() ends main by throwing emscripten's ExitStatus, which
            // callMain itself catches; onExit has posted the run's end by
            // then. A program waiting for the page returns from callMain
            // at once, and exits later.
            try {
                runtime.callMain(run.args);
            } catch (failure) {
                if (exitStatus === null)
                    throw failure;
            }
            if (exitStatus === null && !fileSystem.waiting()) {
                finishRun = null;
                const said = runtimeMessages.length ? ': ' + runtimeMessages.join(' ') : '.';
                fail('The program ended without an exit status' + said);
            }
        });
    }
})();
