// SPDX-License-Identifier: BSD-2-Clause
// The keys of a byte grid (web/bytes/byte-grid.js): which move of the
// cursor each asks for.
/* global ByteGrid */
'use strict';

const ByteKeys = (() => {
    const ROW_BYTES = ByteGrid.ROW_BYTES;

    // The cursor's move a key asks for, or null: { by: bytes } or
    // { to: 'start' | 'end' }. Left and Right go a byte, Up and Down a
    // row, PageUp and PageDown a screen, Home and End (with or without
    // Control) to the first and the last byte.
    function moveOf(event, rowsShown) {
        if (event.altKey || event.metaKey)
            return null;
        const page = rowsShown * ROW_BYTES;
        const by = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -ROW_BYTES, ArrowDown: ROW_BYTES,
            PageUp: -page, PageDown: page }[event.key];
        if (by !== undefined)
            return { by };
        if (event.key === 'Home')
            return { to: 'start' };
        if (event.key === 'End')
            return { to: 'end' };
        return null;
    }

    return { moveOf };
})();
