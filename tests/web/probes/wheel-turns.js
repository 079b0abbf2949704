// SPDX-License-Identifier: BSD-2-Clause
// Records the wheel's turns that reach the grid from here on, in rows, in
// window.__wheels.
'use strict';

function wheelTurns(grid) {
    const height = grid.querySelector('[role=row]').getBoundingClientRect().height;
    const turns = window.__wheels = [];
    grid.addEventListener('wheel', (event) => turns.push(event.deltaMode === 1 ? event.deltaY :
        event.deltaMode === 2 ? event.deltaY * 16 : event.deltaY / height), { capture: true, passive: true });
}
