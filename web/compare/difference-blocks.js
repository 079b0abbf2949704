// SPDX-License-Identifier: BSD-2-Clause
// The blocks of a comparison, as the byte view steps through them: a block
// is a run of compared bytes that all differ, with no equal byte between,
// and the longer file's tail, past the other file's end, is a block of its
// own. tresk's run hands over a table that says, for each stretch of
// compared bytes, how many runs began before it, whether a run comes into
// it from the one before and whether all of it differs (its maker,
// tresk/difference_blocks.h, says why); the rest is read from the files,
// at most the stretches where a block begins and where it ends, so that a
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
    // The bits of a stretch's flags, as tresk/difference_blocks.h sets them.
    const RUN_COMES_IN = 1;
    const ALL_DIFFER = 2;

    function create(table, readers, counts) {
        const stretch = table.intervalBytes;
        const compared = table.comparedCount;
        const startsBefore = table.startsBefore;
        const flags = table.flags;
        const runs = startsBefore[startsBefore.length - 1];
        const longer = Math.max(counts[0], counts[1]);
        const tail = longer > compared ? { number: runs + 1, start: compared, end: longer, tail: true } : null;

        // One flag a byte of stretch i: 1 where the files differ. The
        // last few are kept, as an answer may need one stretch twice.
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
            const start = i * stretch;
            const end = Math.min(compared, start + stretch);
            const [a, b] = await Promise.all(readers.map((reader) => reader.bytes(start, end)));
            if (a.length < end - start || b.length < end - start)
                throw new DOMException('a file read shorter than when it was compared', 'NotReadableError');
            return Uint8Array.from(a, (byte, k) => byte !== b[k] ? 1 : 0);
        }

        function beginsAt(differs, i, k) {
            return differs[k] === 1 && (k > 0 ? differs[k - 1] === 0 : (flags[i] & RUN_COMES_IN) === 0);
        }

        // The runs that begin at or before offset, a compared offset.
        async function begunBy(offset) {
            const i = Math.floor(offset / stretch);
            const differs = await differing(i);
            let count = startsBefore[i];
            for (let k = 0; k <= offset - i * stretch; ++k)
                count += beginsAt(differs, i, k) ? 1 : 0;
            return count;
        }

        // Where the run that holds byte k of stretch i (differs, its flags)
        // ends: past its stretch, it goes on while the next one's first
        // byte is part of it, over every stretch whose bytes all differ.
        async function endOf(i, differs, k) {
            for (; k < differs.length; ++k) {
                if (differs[k] === 0)
                    return i * stretch + k;
            }
            let next = i + 1;
            for (;;) {
                if (next * stretch >= compared)
                    return compared;
                if ((flags[next] & RUN_COMES_IN) === 0)
                    return next * stretch;
                if ((flags[next] & ALL_DIFFER) === 0)
                    break;
                ++next;
            }
            const rest = await differing(next);
            return next * stretch + rest.indexOf(0);
        }

        // Run n of the compared bytes, from 0.
        async function run(n) {
            const i = SortedSearch.lastAtOrBefore(startsBefore.subarray(0, startsBefore.length - 1), n);
            const differs = await differing(i);
            let count = startsBefore[i];
            let k = 0;
            for (; k < differs.length; ++k) {
                if (beginsAt(differs, i, k) && count++ === n)
                    break;
            }
            return { number: n + 1, start: i * stretch + k, end: await endOf(i, differs, k), tail: false };
        }

        async function at(offset) {
            if (offset >= compared)
                return tail && offset < tail.end ? tail : null;
            const differs = await differing(Math.floor(offset / stretch));
            if (differs[offset % stretch] === 0)
                return null;
            return run(await begunBy(offset) - 1);
        }

        // offset -1 asks for the first block.
        async function after(offset) {
            if (offset >= compared)
                return null;
            const begun = offset < 0 ? 0 : await begunBy(offset);
            return begun < runs ? run(begun) : tail;
        }

        async function before(offset) {
            if (tail && offset > tail.start)
                return tail;
            if (offset <= 0)
                return null;
            const begun = await begunBy(Math.min(offset, compared) - 1);
            return begun > 0 ? run(begun - 1) : null;
        }

        return { count: runs + (tail ? 1 : 0), at, after, before };
    }

    return { create };
})();
