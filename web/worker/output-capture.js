// SPDX-License-Identifier: BSD-2-Clause
// Standard output and the error stream of a program in the worker, kept as
// the bytes it wrote: every write() lands here whole, so nothing is split
// into lines or decoded as text on the way.
'use strict';

const OutputCapture = (() => {
    // Points the open descriptor `fd` of the emscripten file system `FS` at
    // a capture of its own, whose bytes() are all the bytes written so far,
    // in one array. The stream takes no seek, as a pipe would not.
    function capture(FS, fd) {
        const chunks = [];
        let length = 0;
        FS.getStream(fd).stream_ops = {
            write(stream, buffer, offset, count) {
                chunks.push(buffer.slice(offset, offset + count));
                length += count;
                return count;
            },
            close() {},
        };
        return {
            bytes() {
                const all = new Uint8Array(length);
                let at = 0;
                for (const chunk of chunks) {
                    all.set(chunk, at);
                    at += chunk.length;
                }
                return all;
            },
        };
    }

    return { capture };
})();
