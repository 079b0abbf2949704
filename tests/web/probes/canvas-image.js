// SPDX-License-Identifier: BSD-2-Clause
// A canvas's picture as runs of one colour, a list for each row of device
// pixels: [colour, from x, to x]; a pixel of less alpha than least (255
// unless told) counts as not drawn. Gives [device pixels a CSS pixel, rows].
/* global canvasCopy */
'use strict';

function canvasImage(canvas, least) {
    const data = canvasCopy(canvas);
    const drawn = least || 255;
    const rows = [];
    for (let y = 0; y < canvas.height; ++y) {
        const runs = [];
        for (let x = 0; x < canvas.width; ++x) {
            const at = 4 * (y * canvas.width + x);
            const colour = data[at + 3] >= drawn ? (data[at] << 16 | data[at + 1] << 8 | data[at + 2]) : -1;
            const last = runs[runs.length - 1];
            if (last && last[0] === colour)
                last[2] = x + 1;
            else
                runs.push([colour, x, x + 1]);
        }
        rows.push(runs.filter((run) => run[0] >= 0));
    }
    return [canvas.width / canvas.clientWidth, rows];
}
