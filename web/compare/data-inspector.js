// SPDX-License-Identifier: BSD-2-Clause
// The bytes at the byte view's cursor read as numbers, for both files: the
// byte, the word and the double word (little-endian, as the 8086 stores
// them) in hex, unsigned and signed decimal; the two words as a far
// pointer SSSS:OOOO (the offset word first, as a relocation entry and a
// far call store one) with the place its linear address (by the programs'
// own rule, ProgramRules.linearAddress) is in the load image, as the byte
// view addresses it (ReportNumbering); and whether a relocation entry of
// the file names the word there.
/* global HexText, LatestAnswer, ProgramRules, ReportNumbering */
'use strict';

const DataInspector = (() => {
    const SIZES = [['byte', 1], ['word', 2], ['double word', 4]];

    function little(bytes, size) {
        let value = 0;
        for (let k = size - 1; k >= 0; --k)
            value = value * 256 + bytes[k];
        return value;
    }

    function numberText(value, size) {
        const top = 2 ** (8 * size);
        const signed = value >= top / 2 ? value - top : value;
        return HexText.digits(value, 2 * size) + 'h, ' + value + ', ' + signed;
    }

    function cell(row, text, header) {
        const element = document.createElement(header ? 'th' : 'td');
        element.textContent = text;
        if (header)
            element.scope = 'row';
        row.append(element);
    }

    // What the bytes of one file at the cursor read as, one text for each
    // of the table's rows; "none" where the file has too few bytes.
    // The far pointer's place takes a row of its own for its load-image
    // offset, where that is not its address: both on one line would
    // leave the table too wide for a laptop's window.
    function readings(bytes, entries, numbering) {
        const texts = SIZES.map(([, size]) => bytes.length >= size ? numberText(little(bytes, size), size) : 'none');
        if (bytes.length >= 4) {
            const offset = little(bytes, 2);
            const segment = little(bytes.subarray(2), 2);
            const place = ProgramRules.linearAddress(segment, offset);
            texts.push(HexText.farPointer(segment, offset) + ', at ' + numbering.addressOf(place));
            if (numbering.apart)
                texts.push(ReportNumbering.addressText(place));
        } else {
            texts.push('none');
            if (numbering.apart)
                texts.push('none');
        }
        texts.push(entries === null ? 'no table: not an MZ program' : entries.length === 0 ? 'no entry names it' :
            (entries.length === 1 ? 'entry ' : 'entries ') + entries.join(', ') + ' of the relocation table');
        return texts;
    }

    // root: the region, holding an empty <tbody> and a caption.
    function create(root) {
        const body = root.querySelector('tbody');
        const caption = root.querySelector('caption');
        const answers = LatestAnswer.create();

        function clear() {
            answers.drop();
            body.replaceChildren();
            root.hidden = true;
        }

        // view: the files at the cursor (CompareCursor's place.files: bytesOf,
        // addressOf, numbering, words()); offset: the cursor's.
        async function show(view, offset) {
            const current = answers.ask();
            const bytes = await view.bytesOf(offset, offset + 4);
            if (!current())
                return;
            const words = view.words();
            const texts = bytes.map((side, n) => readings(side, words.isMz(n) ? words.entriesNaming(n, offset) : null,
                view.numbering));
            const names = SIZES.map(([name]) => 'The ' + name).concat(['The two words as SSSS:OOOO'],
                view.numbering.apart ? ['Its load-image offset'] : [], ['A relocation entry for the word']);
            body.replaceChildren(...names.map((name, k) => {
                const row = document.createElement('tr');
                cell(row, name, true);
                cell(row, texts[0][k]);
                cell(row, texts[1][k]);
                return row;
            }));
            caption.textContent = 'At ' + view.addressOf(offset) + ' (hex, unsigned, signed)';
            root.hidden = false;
        }

        return { show, clear };
    }

    return { create };
})();
