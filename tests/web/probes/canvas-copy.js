// SPDX-License-Identifier: BSD-2-Clause
// A canvas's pixels as drawn, read from a copy (a canvas the page draws on
// may not be read quickly itself): the RGBA bytes, row by row, of its
// device pixels.
'use strict';

function canvasCopy(canvas) {
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d', { willReadFrequently: true });
    context.drawImage(canvas, 0, 0);
    return context.getImageData(0, 0, copy.width, copy.height).data;
}
