// SPDX-License-Identifier: BSD-2-Clause
// The page's own look at each picked file's first bytes (FileBytes.readSlice
// from 0) answered from a copy read now, so that a file deleted after this
// still passes the look at Run and is refused by the browser only when the
// program reads it.
/* global FileBytes */
'use strict';

function firstBytesKept(done) {
    const read = FileBytes.readSlice;
    const first = new Map();
    FileBytes.readSlice = async (file, start, end) => {
        if (start === 0 && first.has(file))
            return first.get(file);
        return read(file, start, end);
    };
    const files = Array.from(document.querySelectorAll('#panel-compare input[type=file]'), (input) => input.files[0]);
    Promise.all(files.map((file) => read(file, 0, 28).then((bytes) => first.set(file, bytes)))).then(() => done());
}
