// SPDX-License-Identifier: BSD-2-Clause
// The blocks of a comparison, as the byte view steps through them: a block
// is a run of compared bytes that all differ, with no equal byte between,
// and the longer file's tail, past the other file's end, is a block of its
// own. tresk's run hands over a table that says, for each interval of
// compared bytes, how many blocks began before it, whether a block comes into
// it from the one before and whether all of it differs (its maker,
// web/wasm/program/difference_blocks.h, says why); the rest is read from the files,
// at most the intervals where a block begins and where it ends, so that a
// jump costs the same on two files of 4 GiB as on two of 4 KiB.
//
//   const blocks = DifferenceBlocks.create(table, readers, counts);
//   blocks.count                   all the blocks, the tail's included
//   await blocks.at(offset)        the block that holds the compared offset, or null
//   await blocks.after(offset)     the first block that begins after it (-1: the
//                                  first block), or null
//   await blocks.before(offset)    the last block that begins before it, or null
//
// A block is { number (from 1), start, end (one past its last byte), tail }.
// readers: both files' compared bytes, each { bytes(start, end) }; counts:
// how many bytes of each are compared.
/* global SortedSearch */
'use strict';

const DifferenceBlocks = (() => {
    // The bits of an interval's flags, as web/wasm/program/difference_blocks.h sets them.
    const RUN_COMES_IN = 1;
    const ALL_DIFFER = 2;

    function create(table, readers, counts) {
        const interval = table.intervalBytes;
        const compared = table.comparedCount;
        const startsBefore = table.startsBefore;
        const flags = table.flags;
        const blockCount = startsBefore[startsBefore.length - 1];
        const longer = Math.max(counts[0], counts[1]);
        const tail = longer > compared ? { number: blockCount + 1, start: compared, end: longer, tail: true } : null;

        // One flag a byte of interval i: 1 where the files differ. The
        // last few are kept, as an answer may need one interval twice.
        const kept = new Map();
        function differing(i) {
            let differs = kept.get(i);
            if (!differs) {
                differs = compare(i);
                differs.catch(() => kept.delete(i));
                kept.set(i, differs);
                if (kept.size > 4)
                    kept.delete(kept.keys().next().value);
            }
            return differs;
        }

        async function compare(i) {
            const start = i * interval;
            const end = Math.min(compared, start + interval);
            const [a, b] = await Promise.all(readers.map((reader) => reader.bytes(start, end)));
            if (a.length < end - start || b.length < end - start)
                throw new DOMException('a file read shorter than when it was compared', 'NotReadableError');
            return Uint8Array.from(a, (byte, k) => byte !== b[k] ? 1 : 0);
        }

        function beginsAt(differs, i, k) {
            return differs[k] === 1 && (k > 0 ? differs[k - 1] === 0 : (flags[i] & RUN_COMES_IN) === 0);
        }

        // The blocks that begin at or before offset, a compared offset.
        async function begunBy(offset) {
            const i = Math.floor(offset / interval);
            const differs = await differing(i);
            let count = startsBefore[i];
            for (let k = 0; k <= offset - i * interval; ++k)
                count += beginsAt(differs, i, k) ? 1 : 0;
            return count;
        }

        // Where the block that holds byte k of interval i (differs, its flags)
        // ends: past its interval, it goes on while the next one's first
        // byte is part of it, over every interval whose bytes all differ.
        async function endOf(i, differs, k) {
            for (; k < differs.length; ++k) {
                if (differs[k] === 0)
                    return i * interval + k;
            }
            let next = i + 1;
            for (;;) {
                if (next * interval >= compared)
                    return compared;
                if ((flags[next] & RUN_COMES_IN) === 0)
                    return next * interval;
                if ((flags[next] & ALL_DIFFER) === 0)
                    break;
                ++next;
            }
            const rest = await differing(next);
            return next * interval + rest.indexOf(0);
        }

        // Block n of the compared bytes, from 0.
        async function block(n) {
            const i = SortedSearch.lastAtOrBefore(startsBefore.subarray(0, startsBefore.length - 1), n);
            const differs = await differing(i);
            let count = startsBefore[i];
            let k = 0;
            for (; k < differs.length; ++k) {
                if (beginsAt(differs, i, k) && count++ === n)
                    break;
            }
            return { number: n + 1, start: i * interval + k, end: await endOf(i, differs, k), tail: false };
        }

        async function at(offset) {
            if (offset >= compared)
                return tail && offset < tail.end ? tail : null;
            const differs = await differing(Math.floor(offset / interval));
            if (differs[offset % interval] === 0)
                return null;
            return block(await begunBy(offset) - 1);
        }

        // offset -1 asks for the first block.
        async function after(offset) {
            if (offset >= compared)
                return null;
            const begun = offset < 0 ? 0 : await begunBy(offset);
            return begun < blockCount ? block(begun) : tail;
        }

        async function before(offset) {
            if (tail && offset > tail.start)
                return tail;
            if (offset <= 0)
                return null;
            const begun = await begunBy(Math.min(offset, compared) - 1);
            return begun > 0 ? block(begun - 1) : null;
        }

        return { count: blockCount + (tail ? 1 : 0), at, after, before };
    }

    return { create };
})();
