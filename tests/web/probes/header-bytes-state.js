// SPDX-License-Identifier: BSD-2-Clause
// The Header tool's bytes as a person sees them (gridAsSeen): the rows on
// screen, each byte's digits, name and title, the offsets shown selected,
// marked, current and under the cursor, by the rows' rendered addresses;
// the status line, the note under the grid and the report's lit line.
/* global gridAsSeen */
'use strict';

function headerBytesState() {
    const grid = Array.from(document.querySelectorAll('[role=region]'))
        .find((e) => e.getAttribute('aria-label') === 'Header bytes').querySelector('[role=grid]');
    const report = Array.from(document.querySelectorAll('[aria-label=Report]')).find((e) => e.offsetParent);
    const rows = gridAsSeen(grid).rows;
    const startOf = (row) => parseInt(row.address[0], 16);
    const cells = [].concat(...rows.map((row) => row.cells.map((cell, k) => [startOf(row) + k, cell])));
    const offsets = (what) => cells.filter(([, cell]) => cell[what]).map(([offset]) => offset);
    const top = rows.length ? startOf(rows[0]) : 0;
    const cursor = offsets('cursor');
    const text = (selector) => document.querySelector(selector).innerText;
    return {
        rows: rows.map((row) => ({
            index: startOf(row) / 16,
            address: row.address,
            cells: row.cells.map((cell) => cell.text),
            names: row.cells.map((cell) => [cell.name, cell.title]),
            characters: row.characters,
        })),
        window: [top, top + 16 * rows.length],
        selected: offsets('selected'),
        marked: offsets('marked'),
        current: offsets('current'),
        cursor: cursor.length === 1 ? cursor[0] : null,
        line: report && report.dataset.chosenLine !== undefined ? Number(report.dataset.chosenLine) : null,
        status: text('#panel-header .byte-status'),
        note: text('#panel-header .byte-note'),
    };
}
