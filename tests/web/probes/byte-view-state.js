// SPDX-License-Identifier: BSD-2-Clause
// The Compare tool's byte view as a person sees it: both grids (each as
// gridAsSeen reads it), the status line's text, the report's lit lines
// (the texts of the first and the last, as reportLit reads their band)
// and the map's chosen mark.
/* global gridAsSeen, reportLit */
'use strict';

function byteViewState() {
    const grid = (name) => Array.from(document.querySelectorAll('[role=region]'))
        .find((e) => e.getAttribute('aria-label') === name).querySelector('[role=grid]');
    const report = Array.from(document.querySelectorAll('[aria-label=Report]')).find((e) => e.offsetParent);
    const canvas = document.querySelector('#panel-compare canvas');
    const status = document.querySelector('#panel-compare .byte-status');
    return {
        sides: ['File1 bytes', 'File2 bytes'].map((name) => gridAsSeen(grid(name)).rows),
        status: status.getClientRects().length > 0 ? status.innerText : '',
        lines: report ? reportLit(report) : null,
        mark: canvas.dataset.chosen || '',
    };
}
