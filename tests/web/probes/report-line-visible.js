// SPDX-License-Identifier: BSD-2-Clause
// Whether the report's line (counted in the text it shows) lies in the
// part of the report scrolled into view.
'use strict';

function reportLineVisible(pre, line) {
    const height = parseFloat(getComputedStyle(pre).lineHeight);
    const top = parseFloat(getComputedStyle(pre).paddingTop) + line * height;
    return top >= pre.scrollTop && top + height <= pre.scrollTop + pre.clientHeight;
}
