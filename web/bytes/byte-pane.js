// SPDX-License-Identifier: BSD-2-Clause
// The shell both byte views are made from (web/compare/byte-view.js, the Compare
// tool's two files; web/header/header-bytes.js, the Header tool's one): one or
// more grids (web/bytes/byte-grid.js) showing the same rows, the rows on screen,
// the cursor and how the keys, a click and the wheel move them, and the
// drawing of a screen, whose bytes are read afresh when it moves: a read
// that comes back after a later one was asked for draws nothing, so a
// slow read never puts old bytes on screen.
/* global ByteGrid, ByteKeys, ByteScreen, LatestAnswer */
'use strict';

const BytePane = (() => {
    const ROW_BYTES = ByteGrid.ROW_BYTES;
    const ROWS_SHOWN = 16;
    // Rows shown above a place jumped to, for its context.
    const CONTEXT_ROWS = 3;

    // elements: the grids' elements, empty; idPrefix: unique in the page;
    //   read(from, to): a Promise of what render draws of the bytes from
    //     offset from up to to;
    //   render(grids, what, top): draws what read gave, rows from top on;
    //   moved(offset): a key or a click asks for the cursor at offset;
    //   failed(error): a read failed;
    //   key(event): the view's own keys, true where it took one (optional).
    function create({ elements, idPrefix, read, render, moved, failed, key }) {
        const grids = elements.map((element, n) =>
            ByteGrid.create(element, ROWS_SHOWN, idPrefix + (elements.length > 1 ? '-' + (n + 1) : '')));
        const screen = ByteScreen.create(ROWS_SHOWN, CONTEXT_ROWS);
        let length = -1;    // the offsets shown, 0 to length - 1; -1 while nothing is
        let cursor = 0;
        const drawings = LatestAnswer.create();

        function reset(count) {
            length = count;
            cursor = 0;
            screen.reset(Math.ceil(count / ROW_BYTES));
        }

        // Nothing shown, and no drawing under way may show anything.
        function clear() {
            length = -1;
            drawings.drop();
            grids.forEach((grid) => grid.clear());
        }

        // Draws the rows on screen; true once they are drawn, false when
        // a later drawing or a clear came first, or the read failed.
        async function draw() {
            if (length < 0)
                return false;
            const current = drawings.ask();
            const top = screen.top();
            const from = top * ROW_BYTES;
            let what;
            try {
                what = await read(from, Math.min(length, from + ROWS_SHOWN * ROW_BYTES));
            } catch (error) {
                if (current())
                    failed(error);
                return false;
            }
            if (!current())
                return false;
            render(grids, what, top);
            return true;
        }

        // The cursor to offset, its row brought on screen: with context
        // rows above it after a jump, at the nearer edge after a step.
        function moveTo(offset, jumped) {
            cursor = offset;
            screen.reveal(offset, jumped);
        }

        const active = () => length >= 0;
        for (const [n, element] of elements.entries()) {
            element.addEventListener('keydown', (event) => {
                if (!active() || (key && key(event)))
                    return;
                const how = ByteKeys.moveOf(event, ROWS_SHOWN);
                if (!how)
                    return;
                event.preventDefault();
                const offset = screen.moved(how, cursor, length);
                if (offset >= 0)
                    moved(offset);
            });
            element.addEventListener('click', (event) => {
                const offset = grids[n].offsetAt(event.target);
                if (active() && offset >= 0)
                    moved(offset);
            });
            screen.followWheel(element, grids[n].rowHeight, active, draw);
        }

        return {
            ROWS_SHOWN,
            reset,
            clear,
            draw,
            moveTo,
            active,
            cursor: () => cursor,
            top: () => screen.top(),
            rowCount: () => Math.ceil(Math.max(0, length) / ROW_BYTES),
        };
    }

    return { create, ROWS_SHOWN };
})();
