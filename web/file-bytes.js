// SPDX-License-Identifier: BSD-2-Clause
// Small slices of a picked file, read by the page itself for the pictures:
// the header's first words and the relocation table, never the whole file.
'use strict';

const FileBytes = (() => {
    // The bytes from start up to end (or the file's end, if sooner).
    // Rejects when the file can no longer be read (moved, deleted, changed).
    async function readSlice(file, start, end) {
        const buffer = await file.slice(start, end).arrayBuffer();
        return new Uint8Array(buffer);
    }

    // A little-endian word as the programs read it: a byte past the end of
    // what was read counts as FFh.
    function wordAt(bytes, offset) {
        const low = offset < bytes.length ? bytes[offset] : 0xFF;
        const high = offset + 1 < bytes.length ? bytes[offset + 1] : 0xFF;
        return low | high << 8;
    }

    function isMz(bytes) {
        return bytes.length >= 2 && bytes[0] === 0x4D && bytes[1] === 0x5A;
    }

    return { readSlice, wordAt, isMz };
})();
