// SPDX-License-Identifier: BSD-2-Clause
// What the Compare tool says of its differences, as a person sees it: the
// summary of the relocated words, the status line, the note under the
// bytes, the decoding's rule and each side's instructions (each row's
// cells, and whether it is shown as differing), the data inspector's
// caption and rows, the two headers' note and rows (and which are marked)
// with the entries' summary and rows, the marks beside the report's lines
// in view (their text, whether they dim their line, and that line's
// text), and, where withMap, the map's marks as its pixels show them (a
// copy of the canvas, too slow for every look). A part not laid out reads
// null.
/* global canvasCopy */
'use strict';

// The marks a map (web/compare/difference-map.js) shows: the runs of
// drawn pixels along the middle of the lane between the two files'
// strips (the bands of rows a run of pixels crosses for most of the
// picture's width), each [from x, to x, colour] in CSS pixels, the colour
// its most opaque pixel's. Any alpha counts: a mark a pixel wide falls
// between pixels.
function mapMarks(canvas) {
    const width = canvas.width;
    const data = canvasCopy(canvas);
    const alpha = (x, y) => data[4 * (y * width + x) + 3];
    const strip = [];
    for (let y = 0; y < canvas.height; ++y) {
        let run = 0;
        let longest = 0;
        for (let x = 0; x < width; ++x) {
            run = alpha(x, y) ? run + 1 : 0;
            longest = Math.max(longest, run);
        }
        strip.push(longest > width / 2);
    }
    const firstEnd = strip.indexOf(false, strip.indexOf(true));
    const secondStart = strip.indexOf(true, firstEnd);
    if (firstEnd < 0 || secondStart < 0)
        return [];
    const y = Math.floor((firstEnd + secondStart) / 2);
    const ratio = width / canvas.clientWidth;
    const marks = [];
    for (let x = 0; x < width; ++x) {
        if (!alpha(x, y))
            continue;
        const last = marks[marks.length - 1];
        const at = 4 * (y * width + x);
        const colour = 'rgb(' + Array.from(data.subarray(at, at + 3)).join(', ') + ')';
        if (last && last.to === x) {
            last.to = x + 1;
            if (alpha(x, y) > last.alpha)
                Object.assign(last, { alpha: alpha(x, y), colour });
        } else {
            marks.push({ from: x, to: x + 1, alpha: alpha(x, y), colour });
        }
    }
    return marks.map((mark) => [mark.from / ratio, mark.to / ratio, mark.colour]);
}

function kindsState(withMap) {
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
        map: withMap && shown(canvas) && canvas.width > 0 ? mapMarks(canvas) : null,
    };
}
