// SPDX-License-Identifier: BSD-2-Clause
// Steps taken in the Header tool's bytes, each waited on until the view
// shows what it is to show (or for two seconds): steps, each [what,
// argument, expected]: ['report', key] a key pressed in the report,
// ['grid', key] in the bytes, ['button', its text] a click on it;
// expected holds some of line, selected, current, marked and cursor, the
// offsets of those outside the rows on screen left out. Gives the view
// (headerBytesState, its rows left out) seen after each step, up to the
// first whose view never came.
/* global headerBytesState, regionGrid */
'use strict';

function headerSteps(steps, done) {
    const grid = regionGrid('Header bytes');
    const report = Array.from(document.querySelectorAll('[aria-label=Report]')).find((e) => e.offsetParent);
    const seen = [];
    const holds = (got, expected) => Object.keys(expected).every((key) => {
        const want = Array.isArray(expected[key]) ?
            expected[key].filter((offset) => offset >= got.window[0] && offset < got.window[1]) : expected[key];
        return JSON.stringify(got[key]) === JSON.stringify(want);
    });
    const take = (n) => {
        if (n === steps.length)
            return done(seen);
        const [what, argument, expected] = steps[n];
        if (what === 'button')
            Array.from(grid.closest('.header-bytes').querySelectorAll('button')).find((b) => b.textContent === argument).click();
        else
            (what === 'report' ? report : grid).dispatchEvent(new KeyboardEvent('keydown', { key: argument, bubbles: true, cancelable: true }));
        const started = performance.now();
        const look = () => {
            const got = headerBytesState();
            const timedOut = performance.now() - started > 2000;
            if (holds(got, expected) || timedOut) {
                delete got.rows;
                seen.push(got);
                // After a step the view did not follow, the rest tell nothing.
                take(timedOut ? steps.length : n + 1);
            } else {
                setTimeout(look, 5);
            }
        };
        setTimeout(look, 0);
    };
    take(0);
}
