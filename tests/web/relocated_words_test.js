// SPDX-License-Identifier: BSD-2-Clause
// What each difference is (web/compare/relocated-words.js) under node, on tables
// and bytes made here: the kind of each compared byte with both files MZ,
// with one and with none, and past an MZ file's load image; the summary
// of the relocated words that differ (all by one constant, groups of
// pairs of values, words relocated in one file only) and when it says a
// memory image's load segment, either way, or the segments moved: both
// sides of each of its thresholds; and the runs that are relocated words
// and nothing else, which Hide relocated words leaves out.
//
//   node tests/web/relocated_words_test.js
'use strict';

const { checks } = require('./checks.js');
const { pageModules } = require('./site_scripts.js');

const { PastImage, RelocatedWords } = pageModules(['PastImage', 'RelocatedWords']);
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

// The summaries' checks, which finish once all have answered.
const summaries = [];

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
    summaries.push(none.summary({ start: 0, bytes: [new Uint8Array(0), new Uint8Array(0)] }, null)
        .then((text) => same(text, '', 'neither MZ: no summary')));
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
    const extent = words.extent() || { start: 0, end: 0 };
    return { start: extent.start, bytes: [first, second].map((bytes) => bytes.slice(extent.start, extent.end)) };
}

// The summary of spans read from first and second, with the load image's
// bytes read from them too.
function summaryOf(words, first, second) {
    const read = (start, end) => Promise.resolve([first.slice(start, end), second.slice(start, end)]);
    return words.summary(spanOf(words, first, second), read);
}

function summarised(words, first, second, want, what) {
    summaries.push(summaryOf(words, first, second).then((got) => same(got, want, what)));
}

// Summaries.
{
    const offsets = [0x10, 0x20, 0x31];
    const program = bytesWith(0x40, [[0x10, 0x0000], [0x20, 0x0012], [0x31, 0xFFF0]]);
    const image = bytesWith(0x40, [[0x10, 0x1234], [0x20, 0x1246], [0x31, 0x1224]]);
    const dumpSecond = RelocatedWords.create({ tables: [tableAt(0, offsets), null], compared: 0x40 });
    summarised(dumpSecond, program, image, 'File2 looks loaded at segment 1234h: 3 of 3 relocated words differ by ' +
        '1234h; every other byte of the image agrees.', 'a memory image as File2');
    const dumpFirst = RelocatedWords.create({ tables: [null, tableAt(0, offsets)], compared: 0x40 });
    const lowImage = bytesWith(0x40, [[0x10, 0x0ABC], [0x20, 0x0ACE], [0x31, 0x0AAC]]);
    summarised(dumpFirst, lowImage, program, 'File1 looks loaded at segment 0ABCh: 3 of 3 relocated words differ by ' +
        'F544h; every other byte of the image agrees.', 'a memory image as File1');
    // Of the image's other bytes, 4 in 64 differ: no segment is said.
    const one = RelocatedWords.create({ tables: [tableAt(0, [0x10]), tableAt(0, [0x10])], compared: 0x40 });
    summarised(one, program, image, '1 relocated word differs, by 1234h.', 'one word, other bytes differing');
    const builds = RelocatedWords.create({ tables: [tableAt(0, offsets), tableAt(0, offsets)], compared: 0x40 });
    const moved = bytesWith(0x40, [[0x10, 0x0000], [0x20, 0x0015], [0x31, 0xFFF3]]);
    summarised(builds, program, moved, '2 relocated words differ, all by 0003h.', 'two builds, 2 of 3 words moved');
    const mixed = bytesWith(0x40, [[0x10, 0x0001], [0x20, 0x0015], [0x31, 0xFFF3]]);
    summarised(builds, program, mixed, '3 relocated words differ, File1\'s word becoming ' +
        'File2\'s: 0000h becomes 0001h (1), 0012h becomes 0015h (1), FFF0h becomes FFF3h (1).', 'by pairs of values');
    summarised(builds, program, program, 'No relocated word differs.', 'no word differs');
    const empty = RelocatedWords.create({ tables: [tableAt(0, []), null], compared: 0x40 });
    summarised(empty, program, image, 'No word is relocated.', 'an empty relocation table');
    // Pairs of values by their counts, the most first, a few told and the
    // rest counted.
    const many = Array.from({ length: 12 }, (unused, n) => 4 * n);
    const before = bytesWith(0x40, many.map((offset) => [offset, 0x100]));
    const after = bytesWith(0x40, many.map((offset, n) => [offset, 0x100 + (n < 4 ? 1 : n)]));
    const counted = RelocatedWords.create({ tables: [tableAt(0, many), tableAt(0, many)], compared: 0x40 });
    summarised(counted, before, after, '12 relocated words differ, File1\'s word becoming ' +
        'File2\'s: 0100h becomes 0101h (4), 0100h becomes 0104h (1), 0100h becomes 0105h (1), 0100h becomes 0106h (1), ' +
        '0100h becomes 0107h (1), 0100h becomes 0108h (1) and 3 other pairs.', 'many pairs of values');
    // Words relocated in one file only, each file's counted.
    const onlySecond = RelocatedWords.create({ tables: [tableAt(0, [0x10]), tableAt(0, offsets)], compared: 0x40 });
    summarised(onlySecond, program, mixed, '1 relocated word differs, by 0001h. 2 words relocated in File2 only differ.',
        'words relocated in File2 only');
    const onlyFirst = RelocatedWords.create({ tables: [tableAt(0, offsets), tableAt(0, [])], compared: 0x40 });
    summarised(onlyFirst, program, image, '3 words relocated in File1 only differ.', 'words relocated in File1 only');
}

// Both sides of each threshold of the claim: 9 in 10 of the words by one
// value, and 1 in 100 of the image's other bytes at most differing (a
// run of them that shares one difference, at the end of an image of two
// chunks). An image of 70,050 bytes with 10 words, of whose other bytes
// 700 are under 1 in 100 and 701 over; the words that do not differ by
// 1234h are equal, or differ by 1 where "otherwise".
const IMAGE = 70050;
const TEN_WORDS = Array.from({ length: 10 }, (unused, n) => 0x1000 * n + 0x100);
function thresholdPair(byShared, otherBytes, otherwise = 0) {
    const program = new Uint8Array(IMAGE);
    const loaded = bytesWith(IMAGE, TEN_WORDS.map((offset, n) => [offset,
        n < byShared ? 0x1234 : n < byShared + otherwise ? 1 : 0]));
    for (let at = IMAGE - otherBytes; at < IMAGE; ++at)
        loaded[at] = 0x55;
    return [program, loaded];
}
const threshold = (tables) => RelocatedWords.create({ tables: tables.map((words) => words && tableAt(0, words)),
    compared: IMAGE });
for (const [what, tables, byShared, otherBytes, otherwise, want] of [
    ['9 of 10 words', [TEN_WORDS, null], 9, 0, 0,
        'File2 looks loaded at segment 1234h: 9 of 10 relocated words differ by 1234h; every other byte of the image agrees.'],
    ['8 of 10 words', [TEN_WORDS, null], 8, 0, 0, '8 relocated words differ, all by 1234h.'],
    ['700 other bytes of 70,050', [TEN_WORDS, null], 10, 700, 0,
        'File2 looks loaded at segment 1234h: 10 of 10 relocated words differ by 1234h; all but 700 bytes of the image agree.'],
    ['701 other bytes of 70,050', [TEN_WORDS, null], 10, 701, 0, '10 relocated words differ, all by 1234h.'],
    ['both MZ, 9 of 10 words and 1 otherwise', [TEN_WORDS, TEN_WORDS], 9, 1, 1,
        'File2\'s segments look moved by 1234h: 9 of 10 relocated words differ by 1234h and 1 otherwise; ' +
        'all but 1 byte of the image agree.'],
]) {
    const [program, loaded] = thresholdPair(byShared, otherBytes, otherwise);
    summarised(threshold(tables), program, loaded, want, 'the threshold, ' + what);
}

// Past an MZ file's load image: File1's image ends at 30h, and its tail
// and the compared bytes from there are past it; a word there is none of
// the relocated words. File2's tail, not MZ, is the tail.
{
    const words = RelocatedWords.create({ tables: [tableAt(0, [0x10, 0x30]), null], compared: 0x40,
        counts: [0x50, 0x40], imageEnds: [0x30, null] });
    const expected = [[0x10, 'relocated'], [0x2F, 'code'], [0x30, 'past-image'], [0x3F, 'past-image'],
        [0x40, 'past-image'], [0x4F, 'past-image']];
    for (const [offset, kind] of expected)
        same(words.kindOf(offset), kind, 'File1\'s image ending at 30h, the byte at ' + offset.toString(16) + 'h');
    same([words.words(), words.pastImages(0x40), words.pastLength(0), words.pastLength(1), words.imageBytes],
        [[0x10], [0], 0x20, 0, 0x30], 'File1\'s image ending at 30h');
    same(RelocatedWords.PAST_IMAGE, 'past-image', 'the kind\'s name, which the map colours by');
    const longer = RelocatedWords.create({ tables: [tableAt(0, [0x10]), null], compared: 0x40, counts: [0x40, 0x50],
        imageEnds: [0x30, null] });
    same([longer.kindOf(0x3F), longer.kindOf(0x40)], ['past-image', 'tail'], 'a longer File2, not MZ: its tail');
    same(RelocatedWords.imageEndOf({ sizedLength: 0x230 }, 0x200), 0x30, 'the image\'s end, past a header of 200h');
}

// What the bytes past a load image hold, by their signatures: a sample
// of past bytes from 9F3Bh in a file of 10,000h bytes, first and last
// its first and last eight bytes, pointed the four where the offset at
// 3Ch points (none where that lies in the image). Each row a signature,
// and one like it that is none.
{
    const text = (chars) => Uint8Array.from(chars, (c) => c.charCodeAt(0));
    const sample = (given) => Object.assign({ start: 0x9F3B, length: 0x10000, first: new Uint8Array(8),
        last: new Uint8Array(8), pointer: 0xA000, pointed: new Uint8Array(0) }, given);
    for (const [given, want] of [
        [{ pointed: text('NE\x05\x3C') }, 'holding an NE header at file offset A000h, where the offset at 3Ch points'],
        [{ pointed: text('LE\0\0') }, 'holding an LE header at file offset A000h, where the offset at 3Ch points'],
        [{ pointed: text('LX\0\0') }, 'holding an LX header at file offset A000h, where the offset at 3Ch points'],
        [{ pointed: text('PE\0\0') }, 'holding a PE header at file offset A000h, where the offset at 3Ch points'],
        [{ pointed: text('PE\x01\0') }, null],
        [{ first: text('MZ\x10\x00') }, 'beginning with an appended MZ program (an overlay)'],
        [{ first: text('ZM\x10\x00') }, null],
        [{ first: text('FBOV\0\0') }, 'beginning with a Borland overlay (FBOV)'],
        [{ first: Uint8Array.of(0x52, 0xFB, 0, 0) }, 'beginning with Borland debug information (FB52h)'],
        [{ first: Uint8Array.of(0xFB, 0x52, 0, 0) }, null],
        [{ first: text('NB09\0\0\0\0') }, 'beginning with CodeView debug information (NB09)'],
        [{ first: text('NB0A\0\0\0\0') }, null],
        [{ last: text('NB11\x10\0\0\0') }, 'ending with CodeView debug information (NB11)'],
        // The file's last eight bytes, five of them in the image.
        [{ start: 0xFFFD, last: text('NB11\x10\0\0\0') }, null],
        [{}, null],
    ])
        same(PastImage.signature(sample(given)), want, 'past bytes of ' + JSON.stringify(given));
    same(PastImage.phrase(1), 'past File2\'s load image (not loaded by DOS)', 'the phrase');
    // A file as the page picks one: its offset at 3Ch read, and its bytes there.
    const bytes = new Uint8Array(0x600);
    bytes.set(text('MZ'));
    bytes.set(Uint8Array.of(0x00, 0x04, 0, 0), 0x3C);
    bytes.set(text('PE\0\0'), 0x400);
    const file = { size: bytes.length, slice: (start, end) => ({ arrayBuffer: async () => bytes.slice(start, end).buffer }) };
    summaries.push(PastImage.sentence(file, 0, 0x200).then((got) => same(got, '1,024 bytes past File1\'s load image ' +
        '(not loaded by DOS), holding a PE header at file offset 400h, where the offset at 3Ch points.', 'a stub\'s file')));
    summaries.push(PastImage.sentence(file, 0, 0x500).then((got) => same(got, '256 bytes past File1\'s load image ' +
        '(not loaded by DOS).', 'a PE header in the image, which the past bytes do not hold')));
    summaries.push(PastImage.sentence(file, 0, 0x600).then((got) => same(got, '', 'a file with none past its image')));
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

Promise.all(summaries).then(() => finish((count) => count + ' checks of kinds, summaries, load images and relocated ' +
    'runs passed'));
