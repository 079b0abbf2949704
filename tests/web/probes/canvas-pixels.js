// SPDX-License-Identifier: BSD-2-Clause
// The colour (r, g, b, alpha) a canvas shows at each of points, [x, y] in
// CSS pixels.
/* global canvasCopy */
'use strict';

function canvasPixels(canvas, points) {
    const ratio = canvas.width / canvas.clientWidth;
    const image = canvasCopy(canvas);
    return points.map(([x, y]) => {
        const at = 4 * (Math.floor(y * ratio) * canvas.width + Math.floor(x * ratio));
        return Array.from(image.subarray(at, at + 4));
    });
}
