// SPDX-License-Identifier: BSD-2-Clause
// The lines of a report (a <pre> of web/shell/report-view.js) lit as they
// are drawn: the band of colour in the layer under its text, as its box
// and computed style place it, read back as the texts of its first and
// last line and whether it runs to the last line of the text shown; null
// where no band shows (none laid out, one of no size, one in the layer's
// own background colour, or a report whose own background covers it).
'use strict';

function reportLit(pre) {
    const under = pre.previousElementSibling;
    const band = under && under.classList.contains('report-under') ? under.firstElementChild : null;
    if (!band || band.getClientRects().length === 0)
        return null;
    const transparent = (colour) => colour === 'transparent' || /rgba\(.*, 0\)$/.test(colour);
    const bandStyle = getComputedStyle(band);
    const colour = bandStyle.backgroundColor;
    const box = band.getBoundingClientRect();
    if (transparent(colour) || colour === getComputedStyle(under).backgroundColor || bandStyle.visibility !== 'visible' ||
        !(box.width > 0) || !(box.height > 0) || !transparent(getComputedStyle(pre).backgroundColor))
        return null;
    const style = getComputedStyle(pre);
    const padding = parseFloat(style.paddingTop);
    const text = pre.textContent;
    const lines = text.split('\n');
    const count = text.endsWith('\n') ? lines.length - 1 : lines.length;
    const line = (pre.scrollHeight - padding - parseFloat(style.paddingBottom)) / count;
    const top = box.top - under.getBoundingClientRect().top + pre.scrollTop;
    const first = Math.round((top - padding) / line);
    const last = first + Math.round(box.height / line) - 1;
    return [lines[first], lines[last], last === count - 1];
}
