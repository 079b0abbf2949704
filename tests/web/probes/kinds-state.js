// SPDX-License-Identifier: BSD-2-Clause
// What the Compare tool says of its differences, as a person sees it: the
// summary of the relocated words, the status line, the note under the
// bytes, the decoding's rule and each side's instructions (each row's
// cells, and whether it is shown as differing), the data inspector's
// caption and rows, the two headers' note and rows (and which are marked)
// with the entries' summary and rows, the marks beside the report's lines
// in view (their text, whether they dim their line, and that line's
// text), and the map's marks. A part not laid out reads null.
'use strict';

function kindsState() {
    const panel = document.getElementById('panel-compare');
    const shown = (element) => Boolean(element) && element.getClientRects().length > 0 &&
        getComputedStyle(element).visibility === 'visible';
    const clear = (colour) => colour === 'rgba(0, 0, 0, 0)' || colour === 'transparent';
    const text = (selector) => {
        const element = panel.querySelector(selector);
        return shown(element) ? element.innerText : null;
    };
    const rows = (body) => shown(body) ? Array.from(body.rows).filter(shown).map((row) => ({
        cells: Array.from(row.cells, (cell) => cell.innerText),
        marked: Array.from(row.cells).some((cell) => {
            const mark = cell.querySelector('mark');
            return shown(mark) && !clear(getComputedStyle(mark).backgroundColor) ||
                !clear(getComputedStyle(cell).backgroundColor);
        }),
    })) : null;
    const report = panel.querySelector('.report');
    const style = getComputedStyle(report);
    const padding = parseFloat(style.paddingTop);
    const lines = report.textContent.split('\n');
    const height = (report.scrollHeight - padding - parseFloat(style.paddingBottom)) /
        (report.textContent.endsWith('\n') ? lines.length - 1 : lines.length);
    const marks = Array.from(panel.querySelectorAll('.report-mark')).filter(shown).map((mark) => {
        const line = Math.round((mark.offsetTop + report.scrollTop - padding) / height);
        return { text: mark.innerText, dim: !clear(getComputedStyle(mark).backgroundColor), line: lines[line] };
    });
    const canvas = panel.querySelector('.difference-map');
    return {
        summary: text('.relocation-summary'),
        status: text('.byte-status'),
        rule: text('.instruction-rule'),
        instructions: ['File1 instructions', 'File2 instructions'].map((name) =>
            rows(panel.querySelector('[aria-label="' + name + '"] tbody'))),
        note: text('.byte-note'),
        inspector: rows(panel.querySelector('.inspector tbody')),
        inspectorCaption: text('.inspector caption'),
        headerNote: text('.header-note'),
        headers: rows(panel.querySelector('.header-fields tbody')),
        entries: text('.header-entries summary'),
        entryRows: rows(panel.querySelector('.header-entries tbody')),
        marks,
        map: canvas.dataset.marks ? canvas.dataset.marks.split(' ').map((mark) => mark.split('@')) : [],
    };
}
