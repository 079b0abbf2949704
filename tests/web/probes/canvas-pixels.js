// SPDX-License-Identifier: BSD-2-Clause
// The colour (r, g, b, alpha) a canvas shows at each of points, [x, y] in
// CSS pixels.
'use strict';

function canvasPixels(canvas, points) {
    const ratio = canvas.width / canvas.clientWidth;
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d', { willReadFrequently: true });
    context.drawImage(canvas, 0, 0);
    const image = context.getImageData(0, 0, copy.width, copy.height).data;
    return points.map(([x, y]) => {
        const at = 4 * (Math.floor(y * ratio) * copy.width + Math.floor(x * ratio));
        return Array.from(image.subarray(at, at + 4));
    });
}
