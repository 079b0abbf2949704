// SPDX-License-Identifier: BSD-2-Clause
// The picture of a vondle report: the file's layout to scale, as the
// programs' rules read the picked file's header (ProgramRules), beside the
// report: the header with its fixed part and relocation table, the load
// image as the page count sizes it, what lies past it or is missing, the
// entry point and stack, and a tick for each relocation entry.
/* global HexText */
'use strict';

const LayoutPicture = (() => {
    // Everything the picture shows, from the header as the programs' rules
    // read it (ProgramRules.headerLayout) and the file's length.
    function layoutOf(rules, fileLength) {
        const h = rules.header;
        const headerSize = rules.headerSize;
        const imageEnd = rules.sizedLength;
        const entries = rules.fields.filter((field) => field.entry);
        const words = rules.fields.filter((field) => field.key);
        const table = entries.length > 0 ?
            [entries[0].offset, entries[entries.length - 1].offset + entries[entries.length - 1].length] : null;
        const ticks = entries.map((entry) => entry.pointsAt.fileOffset);
        const imageTop = Math.max(imageEnd, headerSize);
        const parts = {
            file: [0, fileLength],
            fixed: [0, rules.fixedPartSize],
            table,
            header: [0, headerSize],
            image: [headerSize, imageTop],
            appended: fileLength > imageTop ? [imageTop, fileLength] : null,
            missing: imageTop > fileLength ? [fileLength, imageTop] : null,
        };

        // Each damaged field or contradiction: a short key and its line.
        const damaged = [];
        const note = (key, text) => damaged.push({ key, text });
        for (const word of words) {
            if (word.pastEnd && word.key !== 'signature')
                note('past-end:' + word.key, word.name + ' lies past the end of the file');
        }
        const whole = fileLength >= rules.fixedPartSize;
        if (h.relocationCount !== 0 && entries.length === 0)
            note('negative-count', 'Number of relocation items is negative: no entry is listed');
        if (entries.some((entry) => entry.pastEnd))
            note('table-past-end', 'the relocation table runs past the end of the file (entries read FFFF:FFFF)');
        if (table && table[0] < rules.fixedPartSize)
            note('table-in-fixed-part', 'the relocation table overlaps the header\'s fixed part');
        if (whole && table && table[1] > headerSize)
            note('table-outside-header', 'the relocation table lies outside the header');
        if (whole && headerSize > fileLength)
            note('header-past-end', 'the header is longer than the file');
        if (whole && imageEnd < headerSize)
            note('image-before-header', 'the page count ends the file before the header does');

        return {
            header: h, fixedPartSize: rules.fixedPartSize, headerSize, imageEnd, parts, ticks, damaged,
            entry: rules.entryPoint.fileOffset,
            stack: rules.stack.fileOffset,
            packed: rules.packed,
        };
    }

    const LABEL_WIDTH = 56;
    const BAR = 20;
    const TOP = 8;

    function create(canvas, legend) {
        let layout = null;

        function show(rules, fileLength) {
            layout = layoutOf(rules, fileLength);
            draw();
            describe();
        }

        function draw() {
            if (!layout)
                return;
            const width = Math.max(200, canvas.clientWidth);
            const notes = (layout.packed ? 1 : 0) + layout.damaged.length;
            const height = TOP + 3 * BAR + 40 + 28 + 16 * notes;
            const ratio = window.devicePixelRatio || 1;
            canvas.width = Math.round(width * ratio);
            canvas.height = Math.round(height * ratio);
            canvas.style.height = height + 'px';
            const c = canvas.getContext('2d');
            c.setTransform(ratio, 0, 0, ratio, 0, 0);
            c.clearRect(0, 0, width, height);
            c.font = '12px sans-serif';
            c.textBaseline = 'middle';
            const plotLeft = LABEL_WIDTH;
            const plotWidth = width - LABEL_WIDTH - 8;
            const p = layout.parts;

            // The file, to one scale with every place the header names.
            const end = Math.max(p.file[1], p.image[1], p.header[1], layout.entry + 1, layout.stack + 1,
                p.table ? p.table[1] : 0, ...layout.ticks.map((t) => t + 1), 1);
            const x = (at) => plotLeft + at * plotWidth / end;
            const span = (range, top, colour, height = BAR) => {
                if (!range)
                    return;
                c.fillStyle = colour;
                c.fillRect(x(range[0]), top, Math.max(1.5, x(range[1]) - x(range[0])), height);
            };
            let top = TOP;
            c.fillStyle = '#1a1a1a';
            c.fillText('File', 4, top + BAR / 2);
            span([0, Math.min(p.header[1], p.file[1])], top, '#8c8c8c');
            span([p.image[0], Math.min(p.image[1], p.file[1])], top, '#9cc3e4');
            span(p.appended, top, '#e8c25a');
            if (p.missing) {
                c.strokeStyle = '#b3261e';
                c.setLineDash([4, 3]);
                c.strokeRect(x(p.missing[0]) + 0.5, top + 0.5, Math.max(1, x(p.missing[1]) - x(p.missing[0]) - 1), BAR - 1);
                c.setLineDash([]);
            }
            span(p.fixed, top, '#1a1a1a', 5);
            span(p.table, top + BAR - 5, '#6a3d9a', 5);

            // Relocation entries as ticks, entry point and stack as pointers.
            top += BAR + 4;
            const tickTop = top;
            c.fillStyle = '#1a1a1a';
            c.fillText('Fixups', 4, top + 8);
            c.fillStyle = '#6a3d9a';
            for (const tick of layout.ticks)
                c.fillRect(x(tick), top, 1, 16);
            top += 20;
            const pointer = (at, label, colour) => {
                c.fillStyle = colour;
                c.beginPath();
                c.moveTo(x(at), top);
                c.lineTo(x(at) - 5, top + 9);
                c.lineTo(x(at) + 5, top + 9);
                c.fill();
                c.textAlign = x(at) > plotLeft + plotWidth / 2 ? 'right' : 'left';
                c.fillText(label, x(at) + (c.textAlign === 'right' ? -7 : 7), top + 5);
                c.textAlign = 'left';
            };
            pointer(layout.entry, 'CS:IP ' + HexText.number(layout.entry - layout.headerSize, 5), '#0b6b2f');
            top += 12;
            pointer(layout.stack, 'SS:SP ' + HexText.number(layout.stack - layout.headerSize, 5), '#8a1c7c');
            top += 16;

            // The header alone, to its own scale.
            const headerEnd = Math.max(p.header[1], layout.fixedPartSize, p.table ? p.table[1] : 0);
            const hx = (at) => plotLeft + at * plotWidth / headerEnd;
            const headerTop = top;
            c.fillStyle = '#1a1a1a';
            c.fillText('Header', 4, top + BAR / 2);
            c.fillStyle = '#c9c9c9';
            c.fillRect(hx(0), top, hx(p.header[1]) - hx(0), BAR);
            c.fillStyle = '#1a1a1a';
            c.fillRect(hx(0), top, Math.max(1.5, hx(layout.fixedPartSize) - hx(0)), BAR);
            if (p.table) {
                c.fillStyle = '#6a3d9a';
                c.fillRect(hx(p.table[0]), top + 4, Math.max(1.5, hx(p.table[1]) - hx(p.table[0])), BAR - 8);
            }
            top += BAR + 16;

            // The packed warning and the damaged fields, in words.
            c.fillStyle = '#b3261e';
            if (layout.packed) {
                c.fillText('WARNING: File is Packed! (no relocation entries, code segment ' +
                    HexText.number(layout.header.initialCs, 4) + ')', 4, top);
                top += 16;
            }
            for (const note of layout.damaged) {
                c.fillText('Damaged: ' + note.text, 4, top);
                top += 16;
            }

            canvas.dataset.parts = JSON.stringify(p);
            canvas.dataset.entry = String(layout.entry);
            canvas.dataset.stack = String(layout.stack);
            canvas.dataset.ticks = layout.ticks.join(' ');
            canvas.dataset.packed = String(layout.packed);
            canvas.dataset.damaged = layout.damaged.map((note) => note.key).join(' ');
            canvas.dataset.geometry = JSON.stringify({ left: plotLeft, width: plotWidth, fileEnd: end, headerEnd,
                fileTop: TOP, tickTop, headerTop, bar: BAR });
        }

        function describe() {
            const p = layout.parts;
            const items = [];
            const range = (r) => HexText.number(r[0], 5) + ' to ' + HexText.number(r[1], 5) + ' (' + (r[1] - r[0]) + ' bytes)';
            items.push(['header', 'Header: ' + range(p.header) + ', its fixed part ' + range(p.fixed)]);
            if (p.table)
                items.push(['table', 'Relocation table: ' + range(p.table) + ', ' + layout.ticks.length + ' entries']);
            items.push(['image', 'Load image as the header sizes it: ' + range(p.image)]);
            if (p.appended)
                items.push(['appended', 'Past the load image (appended data): ' + range(p.appended)]);
            if (p.missing)
                items.push(['missing', 'Missing (the file is shorter than its header says): ' + range(p.missing)]);
            items.push(['entry', 'Entry point CS:IP at file offset ' + HexText.number(layout.entry, 5)]);
            items.push(['stack', 'Stack SS:SP at file offset ' + HexText.number(layout.stack, 5)]);
            if (layout.packed)
                items.push(['packed', 'WARNING: File is Packed!']);
            for (const note of layout.damaged)
                items.push(['damaged', 'Damaged: ' + note.text]);
            legend.replaceChildren(...items.map(([part, text]) => {
                const item = document.createElement('li');
                item.dataset.part = part;
                item.textContent = text;
                return item;
            }));
            canvas.setAttribute('aria-label', 'File layout: ' + items.map((item) => item[1]).join('. '));
        }

        window.addEventListener('resize', () => {
            if (layout && canvas.clientWidth > 0)
                draw();
        });

        return { show, redraw: draw, clear: () => { layout = null; legend.replaceChildren(); } };
    }

    return { create, layoutOf };
})();
