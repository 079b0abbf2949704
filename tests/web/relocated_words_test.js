// SPDX-License-Identifier: BSD-2-Clause
// What each difference is (web/compare/relocated-words.js) under node, on tables
// and bytes made here: the kind of each compared byte with both files MZ,
// with one and with none; the summary of the relocated words that differ
// (all by one constant, a memory image's load segment either way, groups
// of pairs of values); and the runs that are relocated words and nothing
// else, which Hide relocated words leaves out.
//
//   node tests/web/relocated_words_test.js
'use strict';

const { checks } = require('./checks.js');
const { pageModules } = require('./site_scripts.js');

const { RelocatedWords } = pageModules(['RelocatedWords']);
const { check, finish } = checks('relocated words');

// A header layout as ProgramRules.headerLayout gives one, its entries
// pointing at these file offsets (the words are read as one of them
// lies start bytes into the file).
function layoutWith(fileOffsets) {
    return { fields: fileOffsets.map((fileOffset, n) => ({ entry: n + 1, pointsAt: { fileOffset } })) };
}

function tableAt(start, comparedOffsets) {
    return RelocatedWords.tableOf(layoutWith(comparedOffsets.map((offset) => start + offset)), start);
}

function same(got, want, what) {
    check(JSON.stringify(got) === JSON.stringify(want), what + ': ' + JSON.stringify(got) + ', not ' + JSON.stringify(want));
}

// The table: in order, each word once with every entry that names it; a
// word before the compared bytes left out.
{
    const table = RelocatedWords.tableOf(layoutWith([0x230, 0x210, 0x230, 0x1F0]), 0x200);
    same(Array.from(table.offsets), [0x10, 0x30], 'the words of a table');
    same(table.entries.get(0x30), [1, 3], 'two entries naming one word');
}

// Kinds: words at 10h and 20h in File1's table, 20h and 30h in File2's;
// 40h the first byte past the compared ones.
{
    const words = RelocatedWords.create({ tables: [tableAt(0, [0x10, 0x20]), tableAt(0, [0x20, 0x30])], compared: 0x40 });
    const expected = [[0x0F, 'code'], [0x10, 'one-file'], [0x11, 'one-file'], [0x12, 'code'], [0x20, 'relocated'],
        [0x21, 'relocated'], [0x30, 'one-file'], [0x31, 'one-file'], [0x3F, 'code'], [0x40, 'tail'], [0x99, 'tail']];
    for (const [offset, kind] of expected)
        same(words.kindOf(offset), kind, 'both MZ, the byte at ' + offset.toString(16) + 'h');
    same(words.wordHolding(0x11), { start: 0x10, in: [true, false] }, 'the word holding 11h');
    same(words.entriesNaming(0, 0x11), [], 'no entry names a word at 11h');
    same(words.entriesHolding(0, 0x11), [1], 'entry 1 names the word holding 11h');
    // One file MZ: its table is the one there is.
    const one = RelocatedWords.create({ tables: [null, tableAt(0, [0x20])], compared: 0x40 });
    same([one.kindOf(0x20), one.kindOf(0x21), one.kindOf(0x22)], ['relocated', 'relocated', 'code'], 'one file MZ');
    const none = RelocatedWords.create({ tables: [null, null], compared: 0x40 });
    same(none.kindOf(0x20), 'code', 'neither MZ');
    same(none.extent(), null, 'neither MZ: no relocated words to read');
    same(none.summarise({ start: 0, bytes: [new Uint8Array(0), new Uint8Array(0)] }), '', 'neither MZ: no summary');
    // File1 a memory image, File2 the program: File2's table the one there is.
    const second = RelocatedWords.create({ tables: [null, tableAt(0, [0x20, 0x3F])], compared: 0x40 });
    same(second.wordHolding(0x21), { start: 0x20, in: [false, true] }, 'the word of File2\'s table holding 21h');
    same(second.words(), [0x20], 'a word cut by the compared bytes\' end is none of the words');
}

// Bytes with words: each value given at its offset, little-endian.
function bytesWith(length, values) {
    const bytes = new Uint8Array(length);
    for (const [offset, value] of values) {
        bytes[offset] = value & 0xFF;
        bytes[offset + 1] = value >> 8;
    }
    return bytes;
}

function spanOf(words, first, second) {
    const extent = words.extent();
    return { start: extent.start, bytes: [first, second].map((bytes) => bytes.slice(extent.start, extent.end)) };
}

// Summaries.
{
    const offsets = [0x10, 0x20, 0x31];
    const program = bytesWith(0x40, [[0x10, 0x0000], [0x20, 0x0012], [0x31, 0xFFF0]]);
    const image = bytesWith(0x40, [[0x10, 0x1234], [0x20, 0x1246], [0x31, 0x1224]]);
    const dumpSecond = RelocatedWords.create({ tables: [tableAt(0, offsets), null], compared: 0x40 });
    same(dumpSecond.summarise(spanOf(dumpSecond, program, image)),
        '3 relocated words differ, all by 1234h. File2 looks loaded at segment 1234h.', 'a memory image as File2');
    const dumpFirst = RelocatedWords.create({ tables: [null, tableAt(0, offsets)], compared: 0x40 });
    const lowImage = bytesWith(0x40, [[0x10, 0x0ABC], [0x20, 0x0ACE], [0x31, 0x0AAC]]);
    same(dumpFirst.summarise(spanOf(dumpFirst, lowImage, program)),
        '3 relocated words differ, all by F544h. File1 looks loaded at segment 0ABCh.', 'a memory image as File1');
    const one = RelocatedWords.create({ tables: [tableAt(0, [0x10]), tableAt(0, [0x10])], compared: 0x40 });
    same(one.summarise(spanOf(one, program, image)), '1 relocated word differs, by 1234h.', 'one word');
    const builds = RelocatedWords.create({ tables: [tableAt(0, offsets), tableAt(0, offsets)], compared: 0x40 });
    const moved = bytesWith(0x40, [[0x10, 0x0000], [0x20, 0x0015], [0x31, 0xFFF3]]);
    same(builds.summarise(spanOf(builds, program, moved)), '2 relocated words differ, all by 0003h.',
        'two builds, a segment moved');
    const mixed = bytesWith(0x40, [[0x10, 0x0001], [0x20, 0x0015], [0x31, 0xFFF3]]);
    same(builds.summarise(spanOf(builds, program, mixed)), '3 relocated words differ, File1\'s word becoming ' +
        'File2\'s: 0000h becomes 0001h (1), 0012h becomes 0015h (1), FFF0h becomes FFF3h (1).', 'by pairs of values');
    same(builds.summarise(spanOf(builds, program, program)), 'No relocated word differs.', 'no word differs');
    // Pairs of values by their counts, the most first, a few told and the
    // rest counted.
    const many = Array.from({ length: 12 }, (unused, n) => 4 * n);
    const before = bytesWith(0x40, many.map((offset) => [offset, 0x100]));
    const after = bytesWith(0x40, many.map((offset, n) => [offset, 0x100 + (n < 4 ? 1 : n)]));
    const counted = RelocatedWords.create({ tables: [tableAt(0, many), tableAt(0, many)], compared: 0x40 });
    same(counted.summarise(spanOf(counted, before, after)), '12 relocated words differ, File1\'s word becoming ' +
        'File2\'s: 0100h becomes 0101h (4), 0100h becomes 0104h (1), 0100h becomes 0105h (1), 0100h becomes 0106h (1), ' +
        '0100h becomes 0107h (1), 0100h becomes 0108h (1) and 3 other pairs.', 'many pairs of values');
}

// The runs that are relocated words and nothing else: a word alone, two
// words side by side, the first and the last word beside a changed byte
// of code, which makes their runs no such runs; and a word at the
// compared bytes' start.
function runsOf(offsets, changed) {
    const words = RelocatedWords.create({ tables: [tableAt(0, offsets), tableAt(0, offsets)], compared: 0x40 });
    const first = new Uint8Array(0x40);
    const second = first.slice();
    for (const offset of changed)
        second[offset] = 1;
    return Array.from(words.relocatedRuns(spanOf(words, first, second)));
}
same(runsOf([0x10, 0x18, 0x20, 0x22, 0x30], [0xF, 0x10, 0x11, 0x18, 0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32]),
    [0x18, 0x20], 'the runs of relocated words alone');
same(runsOf([0x0, 0x10], [0x0, 0x1, 0x10]), [0x0, 0x10], 'a word at the compared bytes\' start');

finish((count) => count + ' checks of kinds, summaries and relocated runs passed');
