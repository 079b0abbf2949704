// SPDX-License-Identifier: BSD-2-Clause
// The legend of the Compare tool's map as a person sees it: each item laid
// out in its caption, its text and its swatch's colour as drawn
// ([r, g, b]), the swatch laid out too.
'use strict';

function mapLegend() {
    const caption = document.querySelector('#panel-compare .picture-caption');
    const laidOut = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility === 'visible';
    return Array.from(caption.querySelectorAll('li')).filter(laidOut).map((item) => {
        const swatch = Array.from(item.children).find(laidOut);
        const colour = swatch ? getComputedStyle(swatch).backgroundColor.match(/\d+/g).slice(0, 3).map(Number) : null;
        return { text: item.innerText.trim(), colour };
    });
}
