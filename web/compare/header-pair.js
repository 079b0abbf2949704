// SPDX-License-Identifier: BSD-2-Clause
// The two files' headers side by side in the Compare tool, which tresk
// skips: each line of vondle's report of each (run by the page on the file
// as the Header tool runs it, the listing left out), its label and both
// values, the lines whose values differ marked; then the two relocation
// tables matched entry by entry, as ProgramRules.headerLayout reads them,
// each entry with the place of the word it names: the same entry, the
// same offset in another segment, another place, or an entry one file
// has and the other has not. Where one file is not MZ, one line says so
// and the other's header and entries are shown alone.
/* global HexText, PageParts, VondleReport */
'use strict';

const HeaderPair = (() => {
    // The report's lines as [label, value], in order (VondleReport.parse),
    // its warning a line too.
    function reportLines(text) {
        return VondleReport.parse(text).filter(({ kind }) => kind !== 'listed').map(({ label, value }) => [label, value]);
    }

    function entriesOf(layout) {
        return layout ? layout.fields.filter((field) => field.entry) : [];
    }

    // An entry as its file holds it and the word it names, at the byte
    // view's address of that word: "0001:0004 at 00000014h".
    function entryText(entry, numbering) {
        return entry ? HexText.farPointer(entry.segment, entry.offsetWord) + ' at ' +
            numbering.placeOf(entry.pointsAt.imageOffset) : '';
    }

    // What entry n of each table is beside the other's.
    function verdict(first, second) {
        if (!first || !second)
            return 'only in File' + (first ? 1 : 2);
        if (first.segment === second.segment && first.offsetWord === second.offsetWord)
            return 'the same';
        return first.offsetWord === second.offsetWord ? 'the same offset, another segment' : 'another place';
    }

    function row(cells, marked) {
        const element = document.createElement('tr');
        cells.forEach((text, n) => {
            const cell = document.createElement(n === 0 ? 'th' : 'td');
            if (n === 0)
                cell.scope = 'row';
            if (marked && n > 0) {
                const mark = document.createElement('mark');
                mark.textContent = text;
                cell.append(mark);
            } else {
                cell.textContent = text;
            }
            element.append(cell);
        });
        return element;
    }

    // root: the section, holding a note, the fields' table (.header-fields)
    // and the entries' table in a <details> with a <summary>
    // (.header-entries), each with its <thead> of a column a file and
    // the entries' a last one of verdicts.
    function create(root) {
        const { note, fields, entries, summary, details } = PageParts.find(root, {
            note: '.header-note',
            fields: '.header-fields tbody',
            entries: '.header-entries tbody',
            summary: '.header-entries summary',
            details: '.header-entries',
        });
        const heads = ['.header-fields', '.header-entries'].map((table) =>
            Array.from(root.querySelectorAll(table + ' thead th')));

        function clear() {
            fields.replaceChildren();
            entries.replaceChildren();
            note.hidden = true;
            root.hidden = true;
        }

        // Both files' lines, the differing ones marked.
        function showBoth(lines, tables, numbering) {
            const labels = [];
            for (const [label] of lines[0].concat(lines[1])) {
                if (!labels.includes(label))
                    labels.push(label);
            }
            const valueOf = (n, label) => {
                const line = lines[n].find(([name]) => name === label);
                return line ? line[1] : 'none';
            };
            fields.replaceChildren(...labels.map((label) => {
                const values = [valueOf(0, label), valueOf(1, label)];
                return row([label, ...values], values[0] !== values[1]);
            }));
            const count = Math.max(tables[0].length, tables[1].length);
            const tally = new Map();
            const rows = [];
            for (let n = 0; n < count; ++n) {
                const said = verdict(tables[0][n], tables[1][n]);
                tally.set(said, (tally.get(said) || 0) + 1);
                rows.push(row(['Entry ' + (n + 1), entryText(tables[0][n], numbering),
                    entryText(tables[1][n], numbering), said], said !== 'the same'));
            }
            entries.replaceChildren(...rows);
            summary.textContent = count === 0 ? 'Relocation entries: none in either file' : 'Relocation entries, matched ' +
                'by number: ' + Array.from(tally, ([said, n]) => n.toLocaleString('en') + ' ' + said).join(', ');
            details.hidden = false;
        }

        // One file's lines and entries alone, where the other is not MZ:
        // nothing to match them with, so nothing is marked.
        function showOne(n, lines, table, numbering) {
            note.textContent = 'File' + (2 - n) + ' is not an MZ program: only File' + (n + 1) +
                '\'s header and relocation entries are shown';
            note.hidden = false;
            fields.replaceChildren(...lines.map((line) => row(line, false)));
            entries.replaceChildren(...table.map((entry, k) => row(['Entry ' + (k + 1), entryText(entry, numbering)], false)));
            summary.textContent = 'Relocation entries of File' + (n + 1) + ': ' +
                (table.length === 0 ? 'none' : table.length.toLocaleString('en'));
            details.hidden = table.length === 0;
        }

        // reports: vondle's report of each file that is MZ, null for one
        // that is not; layouts: ProgramRules.headerLayout's answer for each
        // such file, or null; numbering: the byte view's (ReportNumbering).
        function show(reports, layouts, numbering) {
            clear();
            const mz = [0, 1].filter((n) => reports[n]);
            if (mz.length === 0)
                return;
            const lines = reports.map((text) => text ? reportLines(text) : []);
            const tables = layouts.map(entriesOf);
            // The columns of a file not shown, and the verdicts, are left out.
            heads.forEach((cells) => cells.forEach((cell, k) => {
                cell.hidden = mz.length === 1 && k > 0 && k !== mz[0] + 1;
            }));
            if (mz.length === 2)
                showBoth(lines, tables, numbering);
            else
                showOne(mz[0], lines[mz[0]], tables[mz[0]], numbering);
            root.hidden = false;
        }

        return { show, clear };
    }

    return { create };
})();
