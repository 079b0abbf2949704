// SPDX-License-Identifier: BSD-2-Clause
// The grid of the region named name (the byte views' sides).
'use strict';

function regionGrid(name) {
    return Array.from(document.querySelectorAll('[role=region]'))
        .find((e) => e.getAttribute('aria-label') === name).querySelector('[role=grid]');
}
