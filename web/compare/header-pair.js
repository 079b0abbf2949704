// SPDX-License-Identifier: BSD-2-Clause
// The two files' headers side by side in the Compare tool, which tresk
// skips: each line of vondle's report of each (run by the page on the file
// as the Header tool runs it, the listing left out), its label and both
// values, the lines whose values differ marked; then the two relocation
// tables matched entry by entry, as ProgramRules.headerLayout reads them:
// the same entry, the same offset in another segment, another place, or
// an entry one file has and the other has not.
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

    function pointerText(entry) {
        return entry ? HexText.farPointer(entry.segment, entry.offsetWord) : '';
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

    // root: the section, holding the fields' <tbody> (.header-fields), the
    // entries' <tbody> (.header-entries) in a <details> with a <summary>.
    function create(root) {
        const { fields, entries, summary, details } = PageParts.find(root, {
            fields: '.header-fields tbody',
            entries: '.header-entries tbody',
            summary: '.header-entries summary',
            details: '.header-entries',
        });

        function clear() {
            fields.replaceChildren();
            entries.replaceChildren();
            root.hidden = true;
        }

        // reports: vondle's report of each file that is MZ, null for one
        // that is not; layouts: ProgramRules.headerLayout's answer for each
        // such file, or null.
        function show(reports, layouts) {
            clear();
            if (!reports[0] && !reports[1])
                return;
            const lines = reports.map((text) => text ? reportLines(text) : []);
            const labels = [];
            for (const [label] of lines[0].concat(lines[1])) {
                if (!labels.includes(label))
                    labels.push(label);
            }
            const valueOf = (n, label) => {
                if (!reports[n])
                    return 'not an MZ program';
                const line = lines[n].find(([name]) => name === label);
                return line ? line[1] : 'none';
            };
            fields.replaceChildren(...labels.map((label) => {
                const values = [valueOf(0, label), valueOf(1, label)];
                return row([label, ...values], values[0] !== values[1]);
            }));
            const tables = layouts.map(entriesOf);
            const count = Math.max(tables[0].length, tables[1].length);
            const tally = new Map();
            const rows = [];
            for (let n = 0; n < count; ++n) {
                const said = verdict(tables[0][n], tables[1][n]);
                tally.set(said, (tally.get(said) || 0) + 1);
                rows.push(row(['Entry ' + (n + 1), pointerText(tables[0][n]), pointerText(tables[1][n]), said],
                    said !== 'the same'));
            }
            entries.replaceChildren(...rows);
            summary.textContent = count === 0 ? 'Relocation entries: none in either file' : 'Relocation entries, matched ' +
                'by number: ' + Array.from(tally, ([said, n]) => n.toLocaleString('en') + ' ' + said).join(', ');
            details.hidden = count === 0 && !reports.every(Boolean);
            root.hidden = false;
        }

        return { show, clear };
    }

    return { create };
})();
