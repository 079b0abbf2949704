// SPDX-License-Identifier: BSD-2-Clause
// What each difference of two programs is, by their relocation tables: a
// relocated segment word (the loader adds the segment it loads the
// program at to each word a relocation entry names, so two builds whose
// segments moved, or a program and a memory image of it, differ there by
// a constant), a word relocated in one file only, code or data, or the
// longer file's tail. Where each entry points comes from the programs'
// own code (ProgramRules.headerLayout); here it is only looked up.
//
//   const words = RelocatedWords.create({ tables, compared });
//   words.kindOf(offset)      'relocated', 'one-file', 'code' or 'tail'
//   words.summarise(span)     the relocated words that differ, in one line
//
// tables: each file's relocated words (RelocatedWords.tableOf), null for a
// file that is not MZ; compared: how many bytes tresk compared.
/* global HexText, SortedSearch */
'use strict';

const RelocatedWords = (() => {
    const WORD_BYTES = 2;
    // The groups of values told one by one before the rest are counted.
    const GROUPS_TOLD = 6;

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

    function create({ tables, compared }) {
        const both = tables[0] !== null && tables[1] !== null;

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
            if (offset >= compared)
                return 'tail';
            const word = wordHolding(offset);
            if (!word)
                return 'code';
            return both && !(word.in[0] && word.in[1]) ? 'one-file' : 'relocated';
        }

        // The words of the tables (both tables' where both files are MZ,
        // else the one's) that lie whole in the compared bytes, in order;
        // found once.
        let relocated = null;
        function words() {
            if (!relocated) {
                const listed = new Set();
                for (const table of tables) {
                    for (const offset of table ? table.offsets : [])
                        listed.add(offset);
                }
                relocated = Array.from(listed).filter((offset) => offset + WORD_BYTES <= compared &&
                    kindOf(offset) === 'relocated').sort((a, b) => a - b);
            }
            return relocated;
        }

        // The relocated words whose values differ, read from span: both
        // files' compared bytes from span.start on ({ start, bytes: [a, b] }):
        // [{ offset, values: [File1's, File2's] }].
        function differing(span) {
            const found = [];
            for (const offset of words()) {
                const at = offset - span.start;
                const values = span.bytes.map((bytes) => bytes[at] | bytes[at + 1] << 8);
                if (values[0] !== values[1])
                    found.push({ offset, values });
            }
            return found;
        }

        // One line: how many relocated words differ, and by what.
        function summarise(span) {
            const found = differing(span);
            if (found.length === 0)
                return tables[0] || tables[1] ? 'No relocated word differs.' : '';
            const count = found.length.toLocaleString('en') + (found.length === 1 ? ' relocated word differs' :
                ' relocated words differ');
            const differences = new Set(found.map(({ values }) => (values[1] - values[0] + 0x10000) % 0x10000));
            if (differences.size === 1) {
                const difference = differences.values().next().value;
                let text = count + (found.length === 1 ? ', by ' : ', all by ') + HexText.number(difference, 4) + '.';
                if (!both) {
                    // The file that is no MZ program is the image loaded.
                    const image = tables[0] ? 2 : 1;
                    const segment = image === 2 ? difference : (0x10000 - difference) % 0x10000;
                    text += ' File' + image + ' looks loaded at segment ' + HexText.number(segment, 4) + '.';
                }
                return text;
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

        // Where the relocated words lie: the compared bytes from the first
        // to the last, a byte more on either side ({ start, end }), or null.
        function extent() {
            const all = words();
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

        return { kindOf, wordHolding, words, differing, summarise, extent, relocatedRuns, entriesHolding,
            entriesNaming, isMz: (n) => tables[n] !== null };
    }

    return { tableOf, create };
})();
