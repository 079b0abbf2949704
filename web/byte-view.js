// SPDX-License-Identifier: BSD-2-Clause
// The Compare tool's bytes: both files side by side, a grid each, their
// rows aligned on the compared offset as tresk aligns them (row r holds
// offsets 16r to 16r + 15, each file's byte at its own start plus that
// offset) and addressed as the report addresses them. Bytes that differ
// are marked, the byte where the current row of the report starts is
// aria-current, and a cursor moves by key, by click, by Next and Previous
// difference (the report's rows in turn), by Go to address, and by a row
// chosen in the report or a mark of the difference map. Only the rows on
// screen are read and kept.
/* global ByteGrid, FileBytes */
'use strict';

const ByteView = (() => {
    const ROW_BYTES = ByteGrid.ROW_BYTES;
    const ROWS_SHOWN = 16;
    // Rows shown above a difference jumped to, for its context.
    const CONTEXT_ROWS = 3;
    const ADDRESSES = 0x100000000;

    // Addresses are 32 bits wide, as in the report: eight digits always.
    function addressText(address) {
        return ByteGrid.hex(address, 8) + 'h';
    }

    // A hex address as the report writes one, its h and blanks around it
    // optional; null for anything else.
    function parseAddress(text) {
        const match = /^\s*([0-9A-Fa-f]{1,8})[Hh]?\s*$/.exec(text);
        return match ? parseInt(match[1], 16) : null;
    }

    // The last of the increasing values at or before value, or -1.
    function lastAtOrBefore(values, value) {
        let low = 0;
        let high = values.length;
        while (low < high) {
            const middle = Math.floor((low + high) / 2);
            if (values[middle] <= value)
                low = middle + 1;
            else
                high = middle;
        }
        return low - 1;
    }

    // root: the view's element, holding its buttons, the Go to address
    // field, a status line and the two sides (each a .byte-side region
    // with a .byte-title and an empty .byte-grid).
    function create(root) {
        const find = (selector) => root.querySelector(selector);
        const previousButton = find('.previous-difference');
        const nextButton = find('.next-difference');
        const addressField = find('.go-to-address');
        const goButton = find('.go');
        const status = find('.byte-status');
        const note = find('.byte-note');
        const sides = Array.from(root.querySelectorAll('.byte-side'), (region, n) => {
            const element = region.querySelector('.byte-grid');
            return {
                title: region.querySelector('.byte-title'),
                element,
                grid: ByteGrid.create(element, ROWS_SHOWN, root.id + '-' + (n + 1)),
            };
        });
        const screen = ByteGrid.screen(ROWS_SHOWN, CONTEXT_ROWS);

        let state = null;   // what is shown: see show()
        let cursor = 0;     // the compared offset of the cursor's byte
        let current = -1;   // the report's row the view is at, or -1
        let drawing = 0;    // the last drawing asked for; a late read draws nothing
        let onChoose = () => {};

        const say = (text) => { status.textContent = text; };

        // picked: the two Files; layout: ProgramRules.compareLayout's
        // answer for them; rows: DifferenceMap.parseRows of the report.
        function show(picked, layout, rows) {
            const placed = [layout.first, layout.second];
            const length = Math.max(layout.first.count, layout.second.count);
            state = {
                origin: layout.origin,
                length,
                rowCount: Math.ceil(length / ROW_BYTES),
                index: Float64Array.from(rows.address, (address) => (address - layout.origin) >>> 0),
                lines: rows.line,
                readers: picked.map((file, n) => ByteGrid.reader(
                    (start, end) => FileBytes.readSlice(file, placed[n].start + start, placed[n].start + end),
                    placed[n].count)),
            };
            screen.reset(state.rowCount);
            cursor = 0;
            current = -1;
            sides.forEach((side, n) => { side.title.textContent = 'File' + (n + 1) + ': ' + picked[n].name; });
            const fromWhere = (side) => side.start === 0 ? 'from its first byte' :
                'from file offset ' + side.start.toString(16).toUpperCase() + 'h, after its header';
            note.textContent = 'The compared bytes, as the report compares them: ' +
                placed.map((side, n) => 'File' + (n + 1) + '\'s ' + fromWhere(side)).join('; ') + '.';
            const count = state.index.length;
            previousButton.disabled = count === 0;
            nextButton.disabled = count === 0;
            say(length === 0 ? 'No bytes are compared.' : count === 0 ? 'The report lists no differing bytes.' :
                'The report lists ' + count + (count === 1 ? ' row' : ' rows') + ': Next difference goes to the first.');
            return draw();
        }

        function clear() {
            state = null;
            ++drawing;
        }

        async function draw() {
            const asked = ++drawing;
            const top = screen.top();
            const from = top * ROW_BYTES;
            const to = Math.min(state.length, from + ROWS_SHOWN * ROW_BYTES);
            let bytes;
            try {
                bytes = await Promise.all(state.readers.map((reader) => reader.bytes(from, to)));
            } catch (error) {
                if (asked === drawing)
                    say('The files can no longer be read (' + (error && error.name || error) + '): pick them again.');
                return;
            }
            if (asked !== drawing)
                return;
            const shared = Math.min(bytes[0].length, bytes[1].length);
            const marked = new Uint8Array(shared);
            for (let at = 0; at < shared; ++at)
                marked[at] = bytes[0][at] !== bytes[1][at] ? 1 : 0;
            const view = {
                top,
                rowCount: state.rowCount,
                addressOf: (row) => addressText((state.origin + row * ROW_BYTES) % ADDRESSES),
                marked,
                current: current >= 0 ? state.index[current] : -1,
                cursor,
            };
            sides.forEach((side, n) => side.grid.render(Object.assign({ bytes: bytes[n] }, view)));
        }

        // The cursor to offset, at row (of the report) or, with row
        // undefined, at the row whose run of bytes holds the offset; tells
        // the report when its row changes, unless told otherwise.
        function place(offset, row, { jumped = false, tell = true } = {}) {
            cursor = offset;
            const now = row === undefined ? lastAtOrBefore(state.index, offset) : row;
            const changed = now !== current;
            current = now;
            screen.reveal(offset, jumped);
            if (changed && tell && current >= 0)
                onChoose(state.lines[current]);
            return draw();
        }

        function goToRow(row, tell) {
            const address = addressText((state.origin + state.index[row]) % ADDRESSES);
            say('Difference ' + (row + 1) + ' of ' + state.index.length + ', at ' + address + '.');
            return place(state.index[row], row, { jumped: true, tell });
        }

        // The report's next row (direction 1) or previous one (-1) from
        // the cursor: the previous one of a cursor inside a row's run of
        // bytes is that row.
        function step(direction) {
            if (!state || state.index.length === 0)
                return null;
            let row = current + 1;
            if (direction < 0)
                row = current >= 0 && cursor > state.index[current] ? current : current - 1;
            if (row < 0 || row >= state.index.length) {
                say(direction > 0 ? 'No difference after this one.' : 'No difference before this one.');
                return null;
            }
            return goToRow(row, true);
        }

        function goToAddress() {
            if (!state)
                return null;
            const address = parseAddress(addressField.value);
            if (address === null) {
                say('Type a hex address as the report writes one, such as 800h.');
                return null;
            }
            const offset = (address - state.origin) >>> 0;
            if (offset >= state.length) {
                say(state.length === 0 ? 'No bytes are compared.' : 'No compared byte is at ' + addressText(address) +
                    ': the addresses run from ' + addressText(state.origin) + ' to ' +
                    addressText((state.origin + state.length - 1) % ADDRESSES) + '.');
                return null;
            }
            say('At ' + addressText(address) + '.');
            return place(offset, undefined, { jumped: true });
        }

        // A row chosen in the report or on the map: the view goes there, if
        // the line is one of the report's rows.
        function showLine(line) {
            if (!state)
                return null;
            const row = lastAtOrBefore(state.lines, line);
            if (row < 0 || state.lines[row] !== line)
                return null;
            return goToRow(row, false);
        }

        previousButton.addEventListener('click', () => step(-1));
        nextButton.addEventListener('click', () => step(1));
        goButton.addEventListener('click', goToAddress);
        addressField.addEventListener('keydown', (event) => {
            if (event.key === 'Enter') {
                event.preventDefault();
                goToAddress();
            }
        });
        // F6 anywhere in the view, as desktop hex editors have it.
        root.addEventListener('keydown', (event) => {
            if (state && event.key === 'F6' && !event.altKey && !event.ctrlKey && !event.metaKey) {
                event.preventDefault();
                step(event.shiftKey ? -1 : 1);
            }
        });
        for (const side of sides) {
            side.element.addEventListener('keydown', (event) => {
                const how = state && ByteGrid.moveOf(event, ROWS_SHOWN);
                if (how) {
                    event.preventDefault();
                    const offset = screen.moved(how, cursor, state.length);
                    if (offset >= 0)
                        place(offset);
                }
            });
            side.element.addEventListener('click', (event) => {
                const offset = side.grid.offsetAt(event.target);
                if (state && offset >= 0)
                    place(offset);
            });
            screen.followWheel(side.element, side.grid.rowHeight, () => state !== null, draw);
        }

        return {
            show,
            clear,
            showLine,
            onChoose: (callback) => { onChoose = callback; },
        };
    }

    return { create, parseAddress, addressText };
})();
