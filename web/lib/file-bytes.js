// SPDX-License-Identifier: BSD-2-Clause
// A picked file's bytes as the page reads them itself, for the rules, the
// pictures and the byte grids: a slice at a time, never the whole file;
// for a grid, through a reader that keeps the last few blocks it read, so
// that a jump to anywhere reads a block or two and the page holds a few
// KiB of the file however far it goes. Offsets are plain Numbers,
// whatever the file's size.
'use strict';

const FileBytes = (() => {
    // A block is 32 rows of a grid of 16 bytes a row.
    const BLOCK_BYTES = 512;
    const KEPT_BLOCKS = 4;

    // The bytes from start up to end (or the file's end, if sooner).
    // Rejects when the file can no longer be read (moved, deleted, changed).
    async function readSlice(file, start, end) {
        const buffer = await file.slice(start, end).arrayBuffer();
        return new Uint8Array(buffer);
    }

    // The bytes of something of `length` bytes, read a block of blockBytes
    // at a time with read(start, end): a Promise of the Uint8Array of the
    // bytes from start up to end, fewer at the end of what it reads.
    function reader(read, length, blockBytes = BLOCK_BYTES) {
        const blocks = new Map();   // block number: its Promise, the last used last

        function block(number) {
            let bytes = blocks.get(number);
            if (bytes)
                blocks.delete(number);
            else {
                const start = number * blockBytes;
                bytes = read(start, Math.min(length, start + blockBytes));
                // A failed read is not kept, so a later one tries again.
                bytes.catch(() => {
                    if (blocks.get(number) === bytes)
                        blocks.delete(number);
                });
            }
            blocks.set(number, bytes);
            while (blocks.size > KEPT_BLOCKS)
                blocks.delete(blocks.keys().next().value);
            return bytes;
        }

        // The bytes from start up to end (at most the length).
        async function bytes(start, end) {
            end = Math.min(end, length);
            if (end <= start)
                return new Uint8Array(0);
            const firstBlock = Math.floor(start / blockBytes);
            const lastBlock = Math.floor((end - 1) / blockBytes);
            const wanted = [];
            for (let number = firstBlock; number <= lastBlock; ++number)
                wanted.push(block(number));
            const read = await Promise.all(wanted);
            const result = new Uint8Array(end - start);
            let at = 0;
            read.forEach((piece, n) => {
                const pieceStart = (firstBlock + n) * blockBytes;
                const part = piece.subarray(Math.max(0, start - pieceStart), Math.min(piece.length, end - pieceStart));
                result.set(part, at);
                at += part.length;
            });
            // A file that shrank since it was picked reads short.
            return at === result.length ? result : result.subarray(0, at);
        }

        return { bytes };
    }

    // A reader of file's bytes from offset start on, count of them.
    function fileReader(file, start, count, blockBytes = BLOCK_BYTES) {
        return reader((from, to) => readSlice(file, start + from, start + to), count, blockBytes);
    }

    return { readSlice, reader, fileReader };
})();
