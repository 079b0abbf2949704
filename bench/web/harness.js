// SPDX-License-Identifier: BSD-2-Clause
// What a driver calls on harness.html: Harness.run(program, args, paths,
// windowBytes) runs the program on the files of the two inputs (paths[i]
// the name the i-th file is mounted under) and resolves to
// { status, output (base64), seconds } or the runner's other answers;
// Harness.readFloor(way, blockBytes) reads both files as fast as the File
// API allows in one of the ways below, slices of blockBytes, and resolves
// to { seconds, bytes } or { failure }, timed as run is, from the start to
// the answer.
/* global DravelinRunner */
'use strict';

const Harness = (() => {
    function picked() {
        return ['first', 'second'].map((id) => document.getElementById(id).files[0]).filter(Boolean);
    }

    function toBase64(bytes) {
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);
    }

    function run(program, args, paths, windowBytes) {
        const files = picked().map((file, i) => ({ path: paths[i], file }));
        const started = performance.now();
        const running = DravelinRunner.run({ program, args, files, windowBytes });
        return running.done.then((result) => {
            const seconds = (performance.now() - started) / 1000;
            if (!result.output)
                return result;
            return { status: result.status, output: toBase64(result.output),
                errorOutput: toBase64(result.errorOutput), seconds };
        });
    }

    // The floor's ways of reading both files, one after the other, in
    // slices: 'worker-sync' a worker with FileReaderSync, as the runner's
    // file system reads; 'worker-async' a worker awaiting each slice's
    // arrayBuffer(); and 'page' the page itself awaiting them, the way
    // left to an engine that lets no worker read a picked file.
    const kFloorWorker = `'use strict';
onmessage = (event) => {
    const { blockBytes: block, files, way } = event.data;
    try {
        if (way === 'worker-sync') {
            const reader = new FileReaderSync();
            let bytes = 0;
            for (const file of files) {
                for (let at = 0; at < file.size; at += block)
                    bytes += reader.readAsArrayBuffer(file.slice(at, at + block)).byteLength;
            }
            postMessage({ bytes });
        } else {
            readSlices(files, block).then((bytes) => postMessage({ bytes }),
                (error) => postMessage({ failure: String(error) }));
        }
    } catch (error) {
        postMessage({ failure: String(error) });
    }
};
`;

    function readSlices(files, block) {
        let bytes = 0;
        let index = 0;
        let at = 0;
        function next() {
            while (index < files.length && at >= files[index].size) {
                index++;
                at = 0;
            }
            if (index === files.length)
                return Promise.resolve(bytes);
            const file = files[index];
            const start = at;
            at = Math.min(file.size, at + block);
            return file.slice(start, at).arrayBuffer().then((buffer) => {
                bytes += buffer.byteLength;
                return next();
            });
        }
        return next();
    }

    function readFloor(way, blockBytes) {
        const started = performance.now();
        const answer = (result) => {
            if (result.bytes !== undefined)
                result.seconds = (performance.now() - started) / 1000;
            return result;
        };
        if (way === 'page') {
            return readSlices(picked(), blockBytes).then((bytes) => answer({ bytes }),
                (error) => ({ failure: String(error) }));
        }
        const url = URL.createObjectURL(new Blob([kFloorWorker, readSlices.toString()], { type: 'text/javascript' }));
        const worker = new Worker(url);
        return new Promise((resolve) => {
            worker.onmessage = (event) => {
                worker.terminate();
                URL.revokeObjectURL(url);
                resolve(answer(event.data));
            };
            worker.postMessage({ way, files: picked(), blockBytes });
        });
    }

    return { run, readFloor };
})();
