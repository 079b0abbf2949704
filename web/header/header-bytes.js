// SPDX-License-Identifier: BSD-2-Clause
// The Header tool's bytes: the picked file by file offset in the byte
// grid, its header first (the fixed part, the relocation table, the rest
// of the header), each byte named by the field it is part of as vondle's
// report labels that field (ProgramRules.headerLayout gives where each
// field lies and its label). Linked both ways with the report: a line
// chosen there selects its field's bytes here, a byte chosen here lights
// its field's line there. CS:IP and each relocation entry lead to the
// bytes they point at in the load image. Only the rows on screen are read.
/* global ByteGrid, BytePane, FileBytes, HexText, PageParts, SortedSearch, VondleReport */
'use strict';

const HeaderBytes = (() => {
    const ROW_BYTES = ByteGrid.ROW_BYTES;
    // A relocation entry points at the segment word of the load image to
    // which the loader adds the segment it loads the program at; CS:IP at
    // the first byte of the first instruction.
    const RELOCATED_BYTES = 2;
    const ENTRY_POINT_BYTES = 1;

    function offsetText(offset) {
        return HexText.number(offset, 8);
    }

    // A place in the load image as the report writes one.
    function imageText(offset) {
        return HexText.number(offset, 5);
    }

    function segmentText(segment, offset) {
        return HexText.farPointer(segment, offset);
    }

    function spanText(start, end) {
        return end - start === 1 ? 'byte ' + offsetText(start) : 'bytes ' + offsetText(start) + ' to ' + offsetText(end - 1);
    }

    // The report's lines by their labels (VondleReport.parse): a line of
    // the body or of the listing, as ProgramRules labels the fields.
    function reportLabels(text) {
        const lineOf = new Map();
        const labelOf = new Map();
        for (const { line, label, kind } of VondleReport.parse(text)) {
            if (kind === 'warning')
                continue;
            labelOf.set(line, label);
            if (!lineOf.has(label))
                lineOf.set(label, line);
        }
        return { lineOf, labelOf };
    }

    // Every field that each label of the report shows.
    function fieldsByLabel(fields) {
        const shown = new Map();
        for (const field of fields) {
            for (const label of field.lines) {
                if (!shown.has(label))
                    shown.set(label, []);
                shown.get(label).push(field);
            }
        }
        return shown;
    }

    // The fields that hold a byte: the words of the fixed part and the
    // listed entries are each a run in file order that does not overlap
    // itself, though the table may overlap the words.
    function fieldFinder(fields) {
        const runs = [fields.filter((field) => !field.entry), fields.filter((field) => field.entry)]
            .map((run) => ({ run, starts: Float64Array.from(run, (field) => field.offset) }));
        return (offset) => {
            const found = [];
            for (const { run, starts } of runs) {
                const n = SortedSearch.lastAtOrBefore(starts, offset);
                if (n >= 0 && offset < run[n].offset + run[n].length)
                    found.push(run[n]);
            }
            return found;
        };
    }

    // What a byte of no field is part of.
    function partName(layout, offset) {
        if (offset < layout.headerSize)
            return 'Rest of the header';
        if (offset < Math.max(layout.headerSize, layout.sizedLength))
            return 'Load image';
        return 'Past the load image';
    }

    function listText(words) {
        return words.length < 2 ? words.join('') : words.slice(0, -1).join(', ') + ' and ' + words[words.length - 1];
    }

    // The fields past the end of the file, the entries (a run at the
    // table's end) told as one.
    function pastEndText(fields) {
        const words = fields.filter((field) => !field.entry).map((field) => field.name);
        const entries = fields.filter((field) => field.entry);
        if (entries.length === 1)
            words.push(entries[0].name.toLowerCase());
        else if (entries.length > 1)
            words.push('relocation entries ' + entries[0].entry + ' to ' + entries[entries.length - 1].entry);
        return listText(words);
    }

    // Where the header's parts lie, and what of it the file lacks.
    function partsText(layout, length) {
        const entries = layout.fields.filter((field) => field.entry);
        const parts = ['the fixed part of the header, ' + spanText(0, layout.fixedPartSize)];
        if (entries.length > 0) {
            const last = entries[entries.length - 1];
            parts.push('the relocation table, ' + spanText(entries[0].offset, last.offset + last.length) + ' (' +
                entries.length + (entries.length === 1 ? ' entry)' : ' entries)'));
        } else {
            parts.push('no relocation table listed');
        }
        if (layout.headerSize > layout.fixedPartSize)
            parts.push('the header ending at ' + offsetText(layout.headerSize - 1));
        let text = 'By file offset: ' + parts.join('; ') + '; the load image from ' + offsetText(layout.headerSize) + '.';
        if (layout.headerSize > length)
            text += ' The header is longer than the file.';
        const past = layout.fields.filter((field) => field.pastEnd);
        if (past.length > 0)
            text += ' Past the end of the file (' + length + ' bytes), read as FFh by vondle: ' + pastEndText(past) + '.';
        return text;
    }

    // What the status says of chosen fields: what they are, where, the
    // report's line that shows them, and what the file lacks of them.
    function fieldsText(fields, length, lineOf) {
        const start = Math.min(...fields.map((field) => field.offset));
        const end = Math.max(...fields.map((field) => field.offset + field.length));
        const label = fields[0].lines[0];
        let text = listText(fields.map((field) => field.name)) + ', ' + spanText(start, end);
        if (label === undefined)
            text += ', on no line of the report.';
        else if (lineOf.has(label))
            text += ', on the report\'s line "' + label + '".';
        else
            text += ': "' + label + '", a line the report leaves out.';
        if (start >= length)
            text += ' It lies past the end of the file (' + length + ' bytes), where vondle reads FFh.';
        else if (end > length)
            text += ' It lies partly past the end of the file (' + length + ' bytes), where vondle reads FFh.';
        if (fields.some((field) => field.entry))
            text += ' Enter or Go to relocated word shows the word it points at.';
        else if (fields.some((field) => field.key === 'initialCs' || field.key === 'initialIp'))
            text += ' Enter or Go to CS:IP shows where the program starts.';
        return text;
    }

    // root: the view's element, holding its buttons (.go-entry-point,
    // .go-relocated), a status line, a .byte-title, an empty .byte-grid
    // and a .byte-note.
    function create(root) {
        const { entryPointButton, relocatedButton, status, title, note, grid } = PageParts.find(root, {
            entryPointButton: '.go-entry-point',
            relocatedButton: '.go-relocated',
            status: '.byte-status',
            title: '.byte-title',
            note: '.byte-note',
            grid: '.byte-grid',
        });

        let state = null;   // what is shown: see show()
        let chosen = [];    // the fields whose bytes are selected
        let target = null;  // the bytes last gone to: { start, end }
        let onChoose = () => {};

        const say = (text) => { status.textContent = text; };

        function nameOf(offset) {
            const fields = state.fieldsAt(offset);
            return fields.length > 0 ? fields.map((field) => field.label).join('; ') : partName(state.layout, offset);
        }

        const pane = BytePane.create({
            elements: [grid],
            idPrefix: root.id,
            read: async (from, to) => ({ from, bytes: await state.reader.bytes(from, to) }),
            render: ([grid], { from, bytes }, top) => {
                const marked = target && Uint8Array.from(bytes, (byte, at) => from + at >= target.start &&
                    from + at < target.end);
                grid.render({
                    top,
                    rowCount: pane.rowCount(),
                    addressOf: (row) => offsetText(row * ROW_BYTES),
                    bytes,
                    marked,
                    current: target ? target.start : -1,
                    cursor: pane.cursor(),
                    nameOf,
                    selected: chosen.map((field) => [field.offset, field.offset + field.length]),
                });
                state.drawn = { from, bytes };
            },
            failed: (error) => say('The file can no longer be read (' + (error && error.name || error) + '): pick it again.'),
            moved: (offset) => place(offset),
            key: (event) => {
                if (event.key !== 'Enter' || event.altKey || event.ctrlKey || event.metaKey)
                    return false;
                event.preventDefault();
                follow();
                return true;
            },
        });

        // file: the picked File; layout: ProgramRules.headerLayout's
        // answer for it; reportText: vondle's report as the page shows it.
        function show(file, layout, reportText) {
            const lines = reportLabels(reportText);
            state = {
                layout,
                length: file.size,
                fieldsAt: fieldFinder(layout.fields),
                byLabel: fieldsByLabel(layout.fields),
                lineOf: lines.lineOf,
                labelOf: lines.labelOf,
                reader: FileBytes.fileReader(file, 0, file.size),
            };
            pane.reset(file.size);
            chosen = [];
            target = null;
            title.textContent = 'Header bytes: ' + file.name;
            note.textContent = partsText(layout, file.size);
            relocatedButton.disabled = true;
            say('Choose a byte, or a line of the report, to see which field it is part of.');
            return pane.draw();
        }

        function clear() {
            state = null;
            pane.clear();
            say('');
            note.textContent = '';
            title.textContent = 'File';
        }

        // The fields chosen: their bytes selected, and Go to relocated
        // word for an entry among them.
        function select(fields) {
            chosen = fields;
            if (fields.length > 0)
                target = null;
            relocatedButton.disabled = !fields.some((field) => field.entry);
        }

        // The line of the report that shows the first field, or -1.
        function lineOfFields(fields) {
            const label = fields.length > 0 ? fields[0].lines[0] : undefined;
            return label !== undefined && state.lineOf.has(label) ? state.lineOf.get(label) : -1;
        }

        // The cursor to a byte, which chooses its fields and tells the
        // report of their line; the status tells what the byte is.
        async function place(offset) {
            const fields = state.fieldsAt(offset);
            const changed = fields.length !== chosen.length || fields.some((field, n) => field !== chosen[n]);
            select(fields);
            if (changed)
                onChoose(lineOfFields(fields));
            pane.moveTo(offset, false);
            if (!await pane.draw() || pane.cursor() !== offset)
                return;
            const { from, bytes } = state.drawn;
            const byte = HexText.number(bytes[offset - from], 2);
            say(offsetText(offset) + ' holds ' + byte + ': ' + (fields.length > 0 ?
                fieldsText(fields, state.length, state.lineOf) : partName(state.layout, offset) + '.'));
        }

        // A line chosen in the report: its fields' bytes selected, the
        // first of them brought on screen with the cursor on it.
        function showLine(line) {
            if (!state)
                return null;
            const fields = state.byLabel.get(state.labelOf.get(line)) || [];
            select(fields);
            if (fields.length === 0) {
                say('That line of the report shows no bytes of the file.');
                return pane.draw();
            }
            say(fieldsText(fields, state.length, state.lineOf));
            const start = Math.min(...fields.map((field) => field.offset));
            if (start < state.length)
                pane.moveTo(start, true);
            return pane.draw();
        }

        // The cursor to the bytes a place of the load image holds, marked,
        // the first of them current; the fields stay chosen.
        function goTo(place, length, what) {
            const where = what + ' ' + segmentText(place.segment, place.offset) + ' points at load image offset ' +
                imageText(place.imageOffset) + ', file offset ' + offsetText(place.fileOffset);
            if (place.fileOffset >= state.length) {
                target = null;
                say(where + ', past the end of the file (' + state.length + ' bytes).');
                return pane.draw();
            }
            target = { start: place.fileOffset, end: place.fileOffset + length };
            pane.moveTo(place.fileOffset, true);
            say(where + '.');
            return pane.draw();
        }

        function goToEntryPoint() {
            return state ? goTo(state.layout.entryPoint, ENTRY_POINT_BYTES, 'CS:IP') : null;
        }

        function goToRelocated() {
            const entry = chosen.find((field) => field.entry);
            if (!state || !entry)
                return null;
            const place = Object.assign({ segment: entry.segment, offset: entry.offsetWord }, entry.pointsAt);
            return goTo(place, RELOCATED_BYTES, entry.name + ',');
        }

        // Enter on a byte of CS, IP or an entry goes where it points.
        function follow() {
            const fields = state.fieldsAt(pane.cursor());
            if (fields.some((field) => field.entry)) {
                select(fields);
                return goToRelocated();
            }
            if (fields.some((field) => field.key === 'initialCs' || field.key === 'initialIp'))
                return goToEntryPoint();
            return null;
        }

        entryPointButton.addEventListener('click', goToEntryPoint);
        relocatedButton.addEventListener('click', goToRelocated);

        return {
            show,
            clear,
            showLine,
            onChoose: (callback) => { onChoose = callback; },
        };
    }

    return { create };
})();
