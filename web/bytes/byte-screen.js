// SPDX-License-Identifier: BSD-2-Clause
// The rows of a byte grid (web/bytes/byte-grid.js) on screen, and how a
// jump, a step, a page and the wheel scroll them.
/* global ByteGrid */
'use strict';

const ByteScreen = (() => {
    const ROW_BYTES = ByteGrid.ROW_BYTES;

    // Whole rows of a wheel's turn, the rest of a turn kept for the next
    // one: wheel(event) gives a count of rows, negative upwards.
    function wheelCounter(rowHeight, rowsShown) {
        let rest = 0;
        return (event) => {
            const unit = event.deltaMode === 1 ? 1 : event.deltaMode === 2 ? rowsShown : 1 / rowHeight();
            rest += event.deltaY * unit;
            const rows = Math.trunc(rest);
            rest -= rows;
            return rows;
        };
    }

    // Which rows of a grid are on screen: from top(), of the rowCount
    // that reset() was given. reveal(offset, jumped) brings the offset's
    // row on screen, with contextRows above it after a jump and at the
    // nearer edge after a step; a page's move takes the rows on screen
    // with it; the wheel scrolls the rows, the cursor staying where it is,
    // and at either end scrolls the page instead.
    function create(rowsShown, contextRows) {
        let top = 0;
        let rowCount = 0;
        const lastTop = () => Math.max(0, rowCount - rowsShown);
        const clampTop = (row) => Math.min(lastTop(), Math.max(0, row));

        function reset(count) {
            top = 0;
            rowCount = count;
        }

        function reveal(offset, jumped) {
            const row = Math.floor(offset / ROW_BYTES);
            if (row >= top && row < top + rowsShown)
                return;
            top = clampTop(jumped ? row - contextRows : row < top ? row : row - rowsShown + 1);
        }

        // Where a key's move (moveOf) takes a cursor at offset cursor, of
        // length bytes, or -1 when there are none.
        function moved(how, cursor, length) {
            if (length === 0)
                return -1;
            const last = length - 1;
            const offset = how.to === 'start' ? 0 : how.to === 'end' ? last : cursor + how.by;
            if (Math.abs(how.by) === rowsShown * ROW_BYTES)
                top = clampTop(top + Math.sign(how.by) * rowsShown);
            return Math.min(last, Math.max(0, offset));
        }

        // The wheel over element scrolls the rows while active() holds,
        // redraw() drawing them where they moved.
        function followWheel(element, rowHeight, active, redraw) {
            const rows = wheelCounter(rowHeight, rowsShown);
            element.addEventListener('wheel', (event) => {
                if (!active() || event.deltaY === 0)
                    return;
                const room = event.deltaY < 0 ? top : lastTop() - top;
                if (room === 0)
                    return;
                event.preventDefault();
                const by = rows(event);
                if (by !== 0) {
                    top = clampTop(top + by);
                    redraw();
                }
            }, { passive: false });
        }

        return { top: () => top, reset, reveal, moved, followWheel };
    }

    return { create };
})();
