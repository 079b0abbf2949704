// SPDX-License-Identifier: BSD-2-Clause
// A byte grid as a person sees it: the rows that are laid out and visible
// (a box of their own, not hidden by their style, inside the grid's box),
// each by its rendered text, and of each byte's digits and character what
// their boxes and computed style show: a mark (a <mark> laid out with a
// background of its own), the longer file's tail (the legend's tail
// colour), the current byte (its underline), the cursor (its outline), a
// selection (a background that is neither the grid's nor a mark's).
// Nothing is taken from the attributes the page sets but the cells' names,
// which a screen reader reads.
'use strict';

function gridAsSeen(grid) {
    const gridBox = grid.getBoundingClientRect();
    const style = (element) => getComputedStyle(element);
    const laidOut = (element) => {
        const box = element.getBoundingClientRect();
        return element.getClientRects().length > 0 && box.width > 0 && box.height > 0 &&
            style(element).visibility === 'visible' && box.bottom > gridBox.top && box.top < gridBox.bottom;
    };
    const background = (element) => style(element).backgroundColor;
    const clear = (colour) => colour === 'rgba(0, 0, 0, 0)' || colour === 'transparent';
    const swatch = document.querySelector('.swatch.tail');
    const tailColour = swatch ? background(swatch) : null;
    const gridColour = background(grid);
    const marked = (element) => {
        const mark = element.querySelector('mark');
        return Boolean(mark && laidOut(mark) && !clear(background(mark)) && mark.innerText === element.innerText);
    };
    const seen = (element) => ({
        text: element.innerText,
        marked: marked(element),
        tail: tailColour !== null && background(element) === tailColour,
        current: style(element).boxShadow !== 'none',
        cursor: style(element).outlineStyle !== 'none',
        selected: !clear(background(element)) && background(element) !== gridColour &&
            background(element) !== tailColour,
    });
    const rows = Array.from(grid.children).filter(laidOut).map((row) => {
        const cells = Array.from(row.querySelectorAll('.byte')).filter(laidOut);
        const characters = Array.from(row.querySelectorAll('.character')).filter(laidOut);
        const end = Array.from(row.querySelectorAll('.byte-end')).filter(laidOut);
        const column = row.querySelector('.byte-characters');
        return {
            address: Array.from(row.querySelectorAll('.byte-address')).filter(laidOut).map((e) => e.innerText),
            cells: cells.map((cell) => Object.assign(seen(cell), {
                name: cell.getAttribute('aria-label'),
                title: cell.title,
            })),
            characters: column && laidOut(column) ? column.innerText : '',
            glyphs: characters.map(seen),
            end: end.map((e) => e.innerText),
        };
    });
    return { rows };
}
