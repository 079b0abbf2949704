// SPDX-License-Identifier: BSD-2-Clause
// What each difference of two programs is, by their relocation tables: a
// relocated segment word (the loader adds the segment it loads the
// program at to each word a relocation entry names, so two builds whose
// segments moved, or a program and a memory image of it, differ there by
// a constant), a word relocated in one file only, code or data, a byte
// past an MZ file's load image (web/compare/past-image.js), or the longer
// file's tail. Where each entry points and where each image ends come
// from the programs' own code (ProgramRules.headerLayout); here they are
// only looked up.
//
//   const words = RelocatedWords.create({ tables, compared, counts, imageEnds });
//   words.kindOf(offset)      'relocated', 'one-file', 'code', 'past-image' or 'tail'
//   await words.summary(span, read)   the relocated words that differ, in one line
//
// tables: each file's relocated words (RelocatedWords.tableOf), null for a
// file that is not MZ; compared: how many bytes tresk compared; counts:
// how many of each file's bytes it compares (the longer file's tail
// after the compared ones); imageEnds: the compared offset where each MZ
// file's load image ends (RelocatedWords.imageEndOf), null for a file
// that is not MZ.
//
// The summary says a memory image's load segment (or, both files MZ, a
// segment moved) only where the bytes show it: at least 9 in 10 of the
// relocated words of the load image differ by that one value, and of the
// image's other bytes at most 1 in 100 differ. It says the evidence with
// the claim.
/* global HexText, SortedSearch */
'use strict';

const RelocatedWords = (() => {
    const WORD_BYTES = 2;
    // The groups of values told one by one before the rest are counted.
    const GROUPS_TOLD = 6;
    // The kind of a byte past an MZ file's load image, which the map and
    // the report name.
    const PAST_IMAGE = 'past-image';
    // The load image's bytes are counted a chunk at a time.
    const CHUNK_BYTES = 0x10000;
    // The evidence a load segment is said on: at least 9 in 10 of the
    // relocated words differ by it, and at most 1 in 100 of the image's
    // other bytes differ (web/index.html's help and HACKING.md say so).
    const SHARED_WORDS = { least: 9, in: 10 };
    const OTHER_BYTES = { most: 1, in: 100 };

    // The compared offsets of the words a file's relocation entries name,
    // in order, each once, with the entries that name each: layout is
    // ProgramRules.headerLayout's answer for the file, start the file
    // offset where tresk's comparison of it starts. A word that lies
    // before the compared bytes is no compared offset, and left out.
    function tableOf(layout, start) {
        const entries = new Map();
        for (const field of layout.fields) {
            if (!field.entry || field.pointsAt.fileOffset < start)
                continue;
            const offset = field.pointsAt.fileOffset - start;
            entries.set(offset, (entries.get(offset) || []).concat([field.entry]));
        }
        const offsets = Float64Array.from(entries.keys()).sort();
        return { offsets, entries };
    }

    // The start of the word of table that holds offset, or -1: the last
    // word that starts at or before it, if that reaches it.
    function wordAt(table, offset) {
        if (!table)
            return -1;
        const n = SortedSearch.lastAtOrBefore(table.offsets, offset);
        return n >= 0 && table.offsets[n] > offset - WORD_BYTES ? table.offsets[n] : -1;
    }

    // The compared offset where an MZ file's load image ends: layout is
    // ProgramRules.headerLayout's answer for it, start as for tableOf.
    function imageEndOf(layout, start) {
        return Math.max(0, layout.sizedLength - start);
    }

    const plural = (count, one, many) => count.toLocaleString('en') + ' ' + (count === 1 ? one : many);
    const differenceOf = (values) => (values[1] - values[0] + 0x10000) % 0x10000;

    function create({ tables, compared, counts = [compared, compared], imageEnds = [null, null] }) {
        const both = tables[0] !== null && tables[1] !== null;
        // The compared bytes that lie in the load image of each MZ file.
        const imageBytes = Math.min(compared, ...imageEnds.filter((end) => end !== null));

        // The files (0, 1) past whose load image a compared offset lies,
        // of those that have a byte there.
        const pastImages = (offset) => [0, 1].filter((n) => imageEnds[n] !== null && offset >= imageEnds[n] &&
            offset < counts[n]);
        // How many of file n's bytes lie past its load image.
        const pastLength = (n) => imageEnds[n] === null ? 0 : Math.max(0, counts[n] - imageEnds[n]);

        // The relocated word that holds offset, as both tables (or the one
        // there is) list it: { start, in: [whether each file's table lists it] }.
        function wordHolding(offset) {
            const starts = tables.map((table) => wordAt(table, offset));
            const listed = starts.map((start) => start >= 0);
            if (!listed[0] && !listed[1])
                return null;
            return { start: listed[0] ? starts[0] : starts[1], in: listed };
        }

        // What the differing byte at a compared offset is.
        function kindOf(offset) {
            if (pastImages(offset).length > 0)
                return PAST_IMAGE;
            if (offset >= compared)
                return 'tail';
            const word = wordHolding(offset);
            if (!word)
                return 'code';
            return both && !(word.in[0] && word.in[1]) ? 'one-file' : 'relocated';
        }

        // The words of the tables (both tables' where both files are MZ,
        // else the one's) that lie whole in the compared load image, in
        // order, each with its kind; found once.
        let listed = null;
        function listedWords() {
            if (!listed) {
                const offsets = new Set();
                for (const table of tables) {
                    for (const offset of table ? table.offsets : [])
                        offsets.add(offset);
                }
                listed = Array.from(offsets).filter((offset) => offset + WORD_BYTES <= imageBytes)
                    .sort((a, b) => a - b).map((offset) => ({ offset, kind: kindOf(offset) }));
            }
            return listed;
        }

        const words = () => listedWords().filter(({ kind }) => kind === 'relocated').map(({ offset }) => offset);

        // The words whose values differ, read from span: both files'
        // compared bytes from span.start on ({ start, bytes: [a, b] }):
        // [{ offset, kind, values: [File1's, File2's] }].
        function differing(span) {
            const found = [];
            for (const { offset, kind } of listedWords()) {
                const at = offset - span.start;
                const values = span.bytes.map((bytes) => bytes[at] | bytes[at + 1] << 8);
                if (values[0] !== values[1])
                    found.push({ offset, kind, values });
            }
            return found;
        }

        // The claim's side of the words, where they make one: the one
        // difference most relocated words differ by, and how many do, if
        // that is enough of the words of the load image (SHARED_WORDS).
        function sharedDifference(found) {
            const counted = new Map();
            for (const { kind, values } of found) {
                if (kind === 'relocated')
                    counted.set(differenceOf(values), (counted.get(differenceOf(values)) || 0) + 1);
            }
            const [difference, matching] = Array.from(counted).reduce((most, group) => group[1] > most[1] ? group : most,
                [0, 0]);
            const words = listedWords().length;
            const enough = matching > 0 && SHARED_WORDS.in * matching >= SHARED_WORDS.least * words;
            return enough ? { difference, matching, words } : null;
        }

        // How many of the load image's compared bytes outside the listed
        // words differ, read a chunk at a time with read(start, end) (both
        // files' compared bytes): the count, or once past limit, a count
        // past it. The reports' rows cannot say it (tresk lists a pair only
        // where the difference changes), nor the table of blocks.
        async function otherBytesDiffering(read, limit) {
            let count = 0;
            for (let start = 0; start < imageBytes && count <= limit; start += CHUNK_BYTES) {
                const [a, b] = await read(start, Math.min(imageBytes, start + CHUNK_BYTES));
                for (let at = 0; at < a.length && at < b.length; ++at) {
                    if (a[at] !== b[at] && !wordHolding(start + at))
                        ++count;
                }
            }
            return count;
        }

        // The claim with its evidence: the load segment of the file that
        // is no MZ program (the memory image), or the segments moved.
        function claimText(shared, otherBytes, differ) {
            const { difference, matching, words } = shared;
            let text;
            if (both)
                text = 'File2\'s segments look moved by ' + HexText.number(difference, 4);
            else {
                const image = tables[0] ? 2 : 1;
                const segment = image === 2 ? difference : (0x10000 - difference) % 0x10000;
                text = 'File' + image + ' looks loaded at segment ' + HexText.number(segment, 4);
            }
            text += ': ' + matching.toLocaleString('en') + ' of ' +
                plural(words, 'relocated word differs', 'relocated words differ') + ' by ' + HexText.number(difference, 4);
            if (differ > matching)
                text += ' and ' + (differ - matching).toLocaleString('en') + ' otherwise';
            return text + '; ' + (otherBytes === 0 ? 'every other byte of the image agrees.' :
                'all but ' + plural(otherBytes, 'byte', 'bytes') + ' of the image agree.');
        }

        // The relocated words that differ, by one value or by pairs of values.
        function countText(found) {
            const count = plural(found.length, 'relocated word differs', 'relocated words differ');
            const differences = new Set(found.map(({ values }) => differenceOf(values)));
            if (differences.size === 1) {
                return count + (found.length === 1 ? ', by ' : ', all by ') +
                    HexText.number(differenceOf(found[0].values), 4) + '.';
            }
            const pairs = new Map();
            for (const { values } of found) {
                const key = HexText.number(values[0], 4) + ' becomes ' + HexText.number(values[1], 4);
                pairs.set(key, (pairs.get(key) || 0) + 1);
            }
            const groups = Array.from(pairs).sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1));
            const told = groups.slice(0, GROUPS_TOLD).map(([key, n]) => key + ' (' + n.toLocaleString('en') + ')');
            const rest = groups.length - told.length;
            return count + ', File1\'s word becoming File2\'s: ' + told.join(', ') +
                (rest > 0 ? ' and ' + rest.toLocaleString('en') + ' other pairs.' : '.');
        }

        // One line: how many relocated words differ, of each kind, and by
        // what; the load segment (or the segments moved) where the bytes
        // show it. span: the words' bytes, as differing() reads them;
        // read: as otherBytesDiffering() reads.
        async function summary(span, read) {
            if (!tables[0] && !tables[1])
                return '';
            if (listedWords().length === 0)
                return 'No word is relocated.';
            const found = differing(span);
            const relocated = found.filter(({ kind }) => kind === 'relocated');
            const texts = [];
            const shared = sharedDifference(found);
            const limit = Math.floor(imageBytes * OTHER_BYTES.most / OTHER_BYTES.in);
            const otherBytes = shared ? await otherBytesDiffering(read, limit) : limit + 1;
            if (otherBytes <= limit)
                texts.push(claimText(shared, otherBytes, relocated.length));
            else if (relocated.length > 0)
                texts.push(countText(relocated));
            for (const n of [0, 1]) {
                const only = found.filter(({ kind, offset }) => kind === 'one-file' && wordHolding(offset).in[n]).length;
                if (only > 0)
                    texts.push(plural(only, 'word', 'words') + ' relocated in File' + (n + 1) + ' only ' +
                        (only === 1 ? 'differs.' : 'differ.'));
            }
            return texts.length > 0 ? texts.join(' ') : 'No relocated word differs.';
        }

        // Where the relocated words lie: the compared bytes from the first
        // to the last, a byte more on either side ({ start, end }), or null.
        function extent() {
            const all = listedWords().map(({ offset }) => offset);
            if (all.length === 0)
                return null;
            return { start: Math.max(0, all[0] - 1), end: Math.min(compared, all[all.length - 1] + WORD_BYTES + 1) };
        }

        // The runs of differing bytes in span (read over extent()) that are
        // relocated words and nothing else: their starts, in order. A run
        // that goes on past the span takes in the byte the extent adds
        // beside the words, which no word holds, and so is none of them.
        function relocatedRuns(span) {
            const starts = [];
            const [a, b] = span.bytes;
            for (let at = 0; at < a.length && at < b.length;) {
                if (a[at] === b[at]) {
                    ++at;
                    continue;
                }
                const start = at;
                let only = true;
                for (; at < a.length && at < b.length && a[at] !== b[at]; ++at)
                    only = only && kindOf(span.start + at) === 'relocated';
                if (only)
                    starts.push(span.start + start);
            }
            return Float64Array.from(starts);
        }

        // The numbers of file n's entries that name the word holding the
        // byte at offset, or the word that starts there.
        const entriesHolding = (n, offset) => tables[n] ? tables[n].entries.get(wordAt(tables[n], offset)) || [] : [];
        const entriesNaming = (n, offset) => tables[n] ? tables[n].entries.get(offset) || [] : [];

        return { kindOf, wordHolding, words, summary, extent, relocatedRuns, entriesHolding, entriesNaming,
            pastImages, pastLength, imageBytes, isMz: (n) => tables[n] !== null };
    }

    return { PAST_IMAGE, tableOf, imageEndOf, create };
})();
