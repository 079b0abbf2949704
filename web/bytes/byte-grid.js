// SPDX-License-Identifier: BSD-2-Clause
// A grid of bytes, 16 a row, laid out as `hexdump -C` lays out a row: the
// address, the bytes in hex and their characters. It is an ARIA grid
// (each row a row, its address a rowheader, each byte a gridcell holding
// its two digits; the characters are hidden from the accessibility tree,
// the digits saying the same), and it holds only the rows on screen: its
// owner (web/bytes/byte-pane.js) says which rows they are and hands it
// their bytes. A byte's marks show on its digits and its character alike.
// Offsets are plain Numbers, whatever the file's size.
/* global HexText */
'use strict';

const ByteGrid = (() => {
    const ROW_BYTES = 16;

    // Each byte's two digits and its character, made once.
    const DIGITS = Array.from({ length: 256 }, (unused, byte) => HexText.digits(byte, 2));
    const CHARACTERS = Array.from({ length: 256 }, (unused, byte) => HexText.characterOf(byte));

    // A place that shows one byte (its digits, or its character) in one
    // of two forms taken in turn: as text, and as text in a <mark>. Both
    // are made once and refilled, so a screen drawn again makes no nodes.
    function markable(element) {
        const plain = document.createTextNode('');
        const mark = document.createElement('mark');
        mark.append(document.createTextNode(''));
        element.append(plain);
        return {
            element,
            show(text, marked) {
                const node = marked ? mark : plain;
                // nodeValue, not data: the site's check takes any `.data =`
                // for an <object>'s address.
                (marked ? mark.firstChild : plain).nodeValue = text;
                if (element.firstChild !== node)
                    element.replaceChildren(node);
            },
        };
    }

    function cellFor(id, column) {
        const cell = document.createElement('span');
        cell.className = 'byte';
        cell.id = id;
        cell.setAttribute('role', 'gridcell');
        cell.setAttribute('aria-colindex', String(column + 2));
        return markable(cell);
    }

    function characterFor() {
        const character = document.createElement('span');
        character.className = 'character';
        return markable(character);
    }

    // A name given to a cell is its title, shown on pointing, and its
    // accessible name after its digits ("4D, Signature"): a name must hold
    // the text it names, and a screen reader then reads both.
    function nameCell(cell, digits, name) {
        cell.title = name || '';
        if (name)
            cell.setAttribute('aria-label', digits + ', ' + name);
        else
            cell.removeAttribute('aria-label');
    }

    function inRanges(ranges, offset) {
        return ranges.some(([start, end]) => offset >= start && offset < end);
    }

    function rowParts(idPrefix, slot) {
        const row = document.createElement('div');
        row.className = 'byte-row';
        row.setAttribute('role', 'row');
        row.hidden = true;
        const address = document.createElement('span');
        address.className = 'byte-address';
        address.setAttribute('role', 'rowheader');
        address.setAttribute('aria-colindex', '1');
        // Where the file ends on this row, when it does: said in words, in
        // the cell after its last byte.
        const note = document.createElement('span');
        note.className = 'byte-end';
        note.setAttribute('role', 'gridcell');
        note.hidden = true;
        const characters = document.createElement('span');
        characters.className = 'byte-characters';
        characters.setAttribute('aria-hidden', 'true');
        const bars = [document.createTextNode('|'), document.createTextNode('|')];
        const cells = [];
        const glyphs = [];
        for (let column = 0; column < ROW_BYTES; ++column) {
            cells.push(cellFor(idPrefix + '-' + slot + '-' + column, column));
            glyphs.push(characterFor());
        }
        row.append(address, note, characters);
        return { row, address, note, characters, bars, cells, glyphs, present: 0 };
    }

    // element: the grid's element, empty; rowsShown: the rows on screen;
    // idPrefix: unique in the page, for aria-activedescendant.
    function create(element, rowsShown, idPrefix) {
        element.setAttribute('role', 'grid');
        element.setAttribute('aria-readonly', 'true');
        element.setAttribute('aria-colcount', String(ROW_BYTES + 1));
        const slots = [];
        for (let slot = 0; slot < rowsShown; ++slot) {
            const parts = rowParts(idPrefix, slot);
            element.append(parts.row);
            slots.push(parts);
        }

        let shown = null;
        let lit = [];       // the elements given a class by the last render
        let currentCell = null;
        let cursorCell = null;

        // A row's cells for `present` bytes: the row's end past them empty.
        function fitRow(parts, present) {
            if (present === parts.present)
                return;
            for (let column = present; column < parts.present; ++column)
                parts.cells[column].element.remove();
            for (let column = parts.present; column < present; ++column)
                parts.row.insertBefore(parts.cells[column].element, parts.note);
            const glyphs = parts.glyphs.slice(0, present).map((glyph) => glyph.element);
            if (present > 0)
                parts.characters.replaceChildren(parts.bars[0], ...glyphs, parts.bars[1]);
            else
                parts.characters.replaceChildren();
            parts.present = present;
        }

        function light(target, name) {
            target.classList.add(name);
            lit.push([target, name]);
        }

        // What to show, all offsets in the grid's own numbering (a
        // compared offset, a file offset):
        //   top: the first row on screen; rowCount: the rows there are;
        //   addressOf(row): its rowheader's text;
        //   bytes: the bytes from offset top * 16 on, as many as there are
        //     (fewer than a screen's at the end of what this grid shows);
        //   marked: one flag for each of bytes, or null;
        //   tailFrom: the first offset shown as the longer file's tail, or
        //     -1 for none (optional);
        //   end: { row, text }: the words on the row where the file ends
        //     (optional);
        //   current: the offset whose cell is aria-current, or -1;
        //   cursor: the offset of the cursor's cell, or -1;
        //   nameOf(offset): a cell's title, and after its digits its
        //     accessible name, or null for neither, its digits alone then
        //     naming it (optional);
        //   selected: the ranges [start, end) of offsets whose cells are
        //     selected, or undefined for a grid that selects nothing.
        function render(view) {
            shown = view;
            const from = view.top * ROW_BYTES;
            const tailFrom = view.tailFrom === undefined ? -1 : view.tailFrom;
            for (const [target, name] of lit)
                target.classList.remove(name);
            lit = [];
            if (currentCell)
                currentCell.removeAttribute('aria-current');
            currentCell = null;
            cursorCell = null;
            for (let slot = 0; slot < rowsShown; ++slot) {
                const parts = slots[slot];
                const row = view.top + slot;
                parts.row.hidden = row >= view.rowCount;
                if (parts.row.hidden)
                    continue;
                parts.row.setAttribute('aria-rowindex', String(row + 1));
                parts.address.textContent = view.addressOf(row);
                const first = slot * ROW_BYTES;
                const present = Math.max(0, Math.min(ROW_BYTES, view.bytes.length - first));
                parts.row.classList.toggle('beyond', present === 0);
                fitRow(parts, present);
                const ends = view.end && view.end.row === row;
                parts.note.hidden = !ends;
                parts.note.textContent = ends ? view.end.text : '';
                parts.note.setAttribute('aria-colindex', String(present + 2));
                for (let column = 0; column < present; ++column) {
                    const cell = parts.cells[column];
                    const glyph = parts.glyphs[column];
                    const at = first + column;
                    const byte = view.bytes[at];
                    const marked = Boolean(view.marked && view.marked[at]);
                    cell.show(DIGITS[byte], marked);
                    glyph.show(CHARACTERS[byte], marked);
                    const offset = from + at;
                    if (tailFrom >= 0 && offset >= tailFrom) {
                        light(cell.element, 'tail');
                        light(glyph.element, 'tail');
                    }
                    if (offset === view.current) {
                        currentCell = cell.element;
                        light(glyph.element, 'current');
                    }
                    if (offset === view.cursor) {
                        cursorCell = cell.element;
                        light(cell.element, 'cursor');
                        light(glyph.element, 'cursor');
                    }
                    if (view.nameOf)
                        nameCell(cell.element, DIGITS[byte], view.nameOf(offset));
                    if (view.selected)
                        cell.element.setAttribute('aria-selected', String(inRanges(view.selected, offset)));
                    else
                        cell.element.removeAttribute('aria-selected');
                }
            }
            element.setAttribute('aria-rowcount', String(view.rowCount));
            if (view.selected)
                element.setAttribute('aria-multiselectable', 'true');
            else
                element.removeAttribute('aria-multiselectable');
            if (currentCell)
                currentCell.setAttribute('aria-current', 'true');
            if (cursorCell)
                element.setAttribute('aria-activedescendant', cursorCell.id);
            else
                element.removeAttribute('aria-activedescendant');
        }

        // No rows at all: nothing of a file stays on screen.
        function clear() {
            render({ top: 0, rowCount: 0, addressOf: () => '', bytes: new Uint8Array(0), current: -1, cursor: -1 });
            shown = null;
        }

        // The offset of the byte cell or character an event happened in, or -1.
        function offsetAt(target) {
            if (!shown || !(target instanceof Element))
                return -1;
            const cell = target.closest('.byte, .character');
            for (let slot = 0; cell && slot < rowsShown; ++slot) {
                const parts = slots[slot];
                const column = (cell.classList.contains('byte') ? parts.cells : parts.glyphs)
                    .findIndex((part) => part.element === cell);
                if (column >= 0)
                    return (shown.top + slot) * ROW_BYTES + column;
            }
            return -1;
        }

        function rowHeight() {
            const visible = slots.find((parts) => !parts.row.hidden);
            return visible ? visible.row.getBoundingClientRect().height || 18 : 18;
        }

        return { render, clear, offsetAt, rowHeight };
    }

    return { ROW_BYTES, create };
})();
