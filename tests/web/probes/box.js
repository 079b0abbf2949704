// SPDX-License-Identifier: BSD-2-Clause
// An element's box as laid out, in CSS pixels.
'use strict';

function box(element) {
    const shape = element.getBoundingClientRect();
    return { x: shape.x, y: shape.y, width: shape.width, height: shape.height, right: shape.right };
}
