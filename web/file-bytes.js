// SPDX-License-Identifier: BSD-2-Clause
// Small slices of a picked file, read by the page itself for the rules
// and the pictures: the first bytes, the header's relocation table, never
// the whole file.
'use strict';

const FileBytes = (() => {
    // The bytes from start up to end (or the file's end, if sooner).
    // Rejects when the file can no longer be read (moved, deleted, changed).
    async function readSlice(file, start, end) {
        const buffer = await file.slice(start, end).arrayBuffer();
        return new Uint8Array(buffer);
    }

    return { readSlice };
})();
