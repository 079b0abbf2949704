// SPDX-License-Identifier: BSD-2-Clause
// The lines of a report (a <pre> of web/shell/report-view.js) lit as they
// are drawn: the band of colour behind them, as its computed style places
// and sizes it, read back as the texts of its first and last line and
// whether it runs to the last line of the text shown; null
// where no band shows (no image, one of no size, or one in the report's
// own background colour).
'use strict';

function reportLit(pre) {
    const style = getComputedStyle(pre);
    const colours = style.backgroundImage.match(/rgba?\([^)]*\)/g) || [];
    const seen = colours.some((colour) => colour !== style.backgroundColor && !/rgba\(.*, 0\)$/.test(colour));
    const [width, height] = style.backgroundSize.split(' ').map(parseFloat);
    if (!seen || !(width > 0) || !(height > 0) || style.visibility !== 'visible')
        return null;
    const padding = parseFloat(style.paddingTop);
    const text = pre.textContent;
    const lines = text.split('\n');
    const count = text.endsWith('\n') ? lines.length - 1 : lines.length;
    const line = (pre.scrollHeight - padding - parseFloat(style.paddingBottom)) / count;
    const first = Math.round((parseFloat(style.backgroundPositionY) - padding) / line);
    const last = first + Math.round(height / line) - 1;
    return [lines[first], lines[last], last === count - 1];
}
