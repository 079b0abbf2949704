// SPDX-License-Identifier: BSD-2-Clause
// The button named button clicked once for each compared offset of
// wanted, each time waiting for that offset's byte to be current in both
// grids of the Compare tool's byte view as they are laid out (their rows
// addressed from origin); gives, for each jump,
// the milliseconds from the click to its rows in the page, what both grids
// showed current ([offset, digits] each), the milliseconds to the next
// frame after the rows, and those to the instructions' rule naming the
// new start (or null where it did not change by then), up to the first
// jump that showed nothing in 10 s.
// The web benchmark (bench/web/byte_view.py) times the same jumps.
/* global regionGrid */
'use strict';

function jumps(button, wanted, origin, done) {
    const grids = ['File1 bytes', 'File2 bytes'].map(regionGrid);
    const next = Array.from(document.querySelectorAll('button')).find((b) => b.textContent === button);
    // The current byte as it is drawn: underlined, on a row laid out.
    const currentOf = (grid) => {
        for (const row of grid.children) {
            if (row.getClientRects().length === 0)
                continue;
            const cells = Array.from(row.querySelectorAll('.byte'));
            const k = cells.findIndex((cell) => getComputedStyle(cell).boxShadow !== 'none');
            if (k >= 0)
                return [(parseInt(row.querySelector('.byte-address').innerText, 16) - origin + 0x100000000) % 0x100000000 + k,
                    cells[k].innerText];
        }
        return null;
    };
    const shown = [];
    const rule = document.querySelector('#panel-compare .instruction-rule');
    const jump = (n) => {
        if (n === wanted.length)
            return done(shown);
        const started = performance.now();
        let seen = false;
        let decoded = null;
        const ruled = new MutationObserver(() => {
            decoded = performance.now() - started;
            ruled.disconnect();
        });
        ruled.observe(rule, { subtree: true, childList: true, characterData: true });
        // Looked at after each change of the grids, and now and then for
        // the time out; WebKit may draw before click() returns.
        const look = () => {
            const found = grids.map(currentOf);
            const there = found.every((f) => f && f[0] === wanted[n]);
            if (seen || !(there || performance.now() - started > 10000))
                return;
            seen = true;
            observer.disconnect();
            clearInterval(timer);
            const rows = performance.now() - started;
            requestAnimationFrame(() => setTimeout(() => {
                const frame = performance.now() - started;
                // The instructions come after the rows, a read and a decode later.
                const waited = performance.now();
                const finish = () => {
                    if (decoded === null && performance.now() - waited < 2000)
                        return setTimeout(finish, 1);
                    ruled.disconnect();
                    shown.push([rows, found, frame, decoded]);
                    jump(there ? n + 1 : wanted.length);
                };
                finish();
            }, 0));
        };
        const observer = new MutationObserver(look);
        grids.forEach((grid) => observer.observe(grid, { subtree: true, childList: true, attributes: true, characterData: true }));
        const timer = setInterval(look, 100);
        next.click();
        look();
    };
    jump(0);
}
