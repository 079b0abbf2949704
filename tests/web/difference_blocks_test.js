// SPDX-License-Identifier: BSD-2-Clause
// The byte view's blocks (web/compare/difference-blocks.js) under node, on pairs
// made here: the table of intervals tresk hands over, built here by its
// definition (web/wasm/program/difference_blocks.h; tests/differential_test.cpp holds
// tresk's own table to the same), and the files' bytes read through
// readers that count their reads. Every compared offset's block, the
// block after it and the one before it against the blocks found byte by
// byte, and no answer reading more than the three intervals it may need
// (where the offset lies, where its block begins and where it ends).
//
//   node tests/web/difference_blocks_test.js
'use strict';

const { checks } = require('./checks.js');
const { pageModules } = require('./site_scripts.js');

const { DifferenceBlocks } = pageModules(['DifferenceBlocks'], { globals: { DOMException } });

const { check, finish } = checks('difference blocks');

// The table as tresk keeps it, from the bytes one by one.
function tableOf(a, b, interval) {
    const compared = Math.min(a.length, b.length);
    const differs = (at) => a[at] !== b[at];
    const startsBefore = new Uint32Array(Math.floor(compared / interval) + 2);
    const flags = new Uint8Array(startsBefore.length);
    let count = 0;
    for (let at = 0; at < compared; ++at) {
        const i = Math.floor(at / interval);
        if (at % interval === 0) {
            startsBefore[i] = count;
            flags[i] = (at > 0 && differs(at - 1) && differs(at) ? 1 : 0) | 2;
        }
        if (!differs(at))
            flags[i] &= ~2;
        if (differs(at) && (at === 0 || !differs(at - 1)))
            ++count;
    }
    startsBefore.fill(count, Math.ceil(compared / interval));
    return { intervalBytes: interval, comparedCount: compared, startsBefore, flags };
}

// The blocks found byte by byte, the tail last.
function blocksOf(a, b) {
    const compared = Math.min(a.length, b.length);
    const blocks = [];
    for (let at = 0; at < compared; ++at) {
        if (a[at] === b[at])
            continue;
        if (at > 0 && a[at - 1] !== b[at - 1])
            blocks[blocks.length - 1].end = at + 1;
        else
            blocks.push({ number: blocks.length + 1, start: at, end: at + 1, tail: false });
    }
    const longer = Math.max(a.length, b.length);
    if (longer > compared)
        blocks.push({ number: blocks.length + 1, start: compared, end: longer, tail: true });
    return blocks;
}

function counting(bytes, reads) {
    return { bytes: async (start, end) => { reads.push([start, end]); return bytes.slice(start, end); } };
}

const same = (got, want) => JSON.stringify(got) === JSON.stringify(want || null);

async function checkPair(what, a, b, interval) {
    const reads = [];
    const blocks = DifferenceBlocks.create(tableOf(a, b, interval), [counting(a, reads), counting(b, reads)],
        [a.length, b.length]);
    const want = blocksOf(a, b);
    check(blocks.count === want.length, what + ': ' + blocks.count + ' blocks, not ' + want.length);
    const longer = Math.max(a.length, b.length);
    check(await blocks.at(longer) === null, what + ': a block past the last byte');
    // Every offset of a short pair; of a long one, those near the blocks' edges.
    const offsets = longer <= 1000 ? Array.from({ length: longer + 1 }, (unused, k) => k - 1) :
        [-1, ...want.flatMap((block) => [block.start - 1, block.start, block.start + 1, block.end - 1, block.end,
            Math.floor((block.start + block.end) / 2)])].filter((offset) => offset < longer);
    for (const offset of offsets) {
        const holding = want.find((block) => block.start <= offset && offset < block.end);
        const next = want.find((block) => block.start > offset);
        const previous = want.filter((block) => block.start < offset).pop();
        for (const [name, ask, expected] of [['at', 'at', holding], ['after', 'after', next],
            ['before', 'before', previous]]) {
            if (offset < 0 && ask !== 'after')
                continue;
            reads.length = 0;
            const got = await blocks[ask](offset);
            check(same(got, expected), what + ': ' + name + '(' + offset + ') gave ' + JSON.stringify(got) +
                ', not ' + JSON.stringify(expected));
            // Each interval is read from both files at once.
            check(reads.length <= 3 * 2 && reads.every(([start, end]) => end - start <= interval),
                what + ': ' + name + '(' + offset + ') read ' + JSON.stringify(reads));
        }
    }
}

function random(seed) {
    let state = seed;
    return () => {
        state = (state * 1103515245 + 12345) % 2147483648;
        return state / 2147483648;
    };
}

// Blocks of every length around the intervals' edges, long blocks over many
// intervals, single bytes, and tails after blocks that reach the end.
function pairs() {
    const made = [];
    const next = random(33);
    for (const [what, length, changes] of [['sparse single bytes', 300, 0.03], ['blocks of all lengths', 400, 0.4],
        ['nearly all differ', 300, 0.95]]) {
        const a = Uint8Array.from({ length }, () => Math.floor(next() * 256));
        const b = Uint8Array.from(a, (byte) => next() < changes ? (byte + 1 + Math.floor(next() * 255)) % 256 : byte);
        made.push([what, a, b]);
        made.push([what + ', the second file longer', a, Uint8Array.from([...b, 1, 2, 3])]);
        made.push([what + ', the first file longer', Uint8Array.from([...a, ...a.slice(0, 37)]), b]);
    }
    const zeros = new Uint8Array(200);
    made.push(['all differ', zeros, zeros.map(() => 1)]);
    made.push(['all differ, then a tail', zeros, Uint8Array.from({ length: 230 }, () => 7)]);
    made.push(['none differ, then a tail', zeros, new Uint8Array(201)]);
    made.push(['one empty file', new Uint8Array(0), zeros]);
    made.push(['both empty', new Uint8Array(0), new Uint8Array(0)]);
    const alternating = zeros.map((byte, at) => at % 2);
    made.push(['every other byte', zeros, alternating]);
    return made;
}

// A read that fails is the caller's to see, and is tried again at the
// next ask; a file that reads short (it shrank since it was compared)
// fails too.
async function checkFailures() {
    const a = new Uint8Array(64);
    const b = a.map((byte, at) => at % 9 === 0 ? 1 : 0);
    let failing = true;
    const flaky = { bytes: async (start, end) => {
        if (failing)
            throw new DOMException('gone', 'NotReadableError');
        return b.slice(start, end);
    } };
    const blocks = DifferenceBlocks.create(tableOf(a, b, 16), [counting(a, []), flaky], [64, 64]);
    const first = await blocks.at(9).then(() => 'read', (error) => error.name);
    failing = false;
    const again = await blocks.at(9).then((block) => block && block.start, (error) => error.name);
    check(first === 'NotReadableError' && again === 9, 'a failed read: ' + first + ', then ' + again);
    const shrunk = { bytes: async (start, end) => b.slice(start, Math.min(end, 40)) };
    const short = DifferenceBlocks.create(tableOf(a, b, 16), [counting(a, []), shrunk], [64, 64]);
    const said = await short.at(45).then(() => 'read', (error) => error.name);
    check(said === 'NotReadableError', 'a file read short: ' + said);
}

(async () => {
    await checkFailures();
    for (const [what, a, b] of pairs()) {
        for (const interval of [1, 8, 16, 64, 4096])
            await checkPair(what + ', intervals of ' + interval, a, b, interval);
    }
    // A block over far more intervals than a jump may read.
    const a = new Uint8Array(1 << 16);
    const b = a.map((byte, at) => at >= 100 && at < 60000 ? 9 : 0);
    for (const interval of [16, 4096])
        await checkPair('one block of 59900 bytes, intervals of ' + interval, a.slice(0, 61000), b.slice(0, 61000), interval);
    finish((count) => count + ' checks of each block, the next and the previous, held');
})();
