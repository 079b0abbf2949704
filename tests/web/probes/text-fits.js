// SPDX-License-Identifier: BSD-2-Clause
// The text under root as a person reads it at the page's width, each run
// of text taken where it is laid out and visible (its rendered lines'
// boxes): cut, the runs that reach past a box that clips them (an
// ancestor's whose overflow is not visible, or the window's sides) or
// past their own element's box; wrapped, the records whose text lies on
// more than one line: a row of a byte grid or a table, a caption, the
// words where a file ends, and any other element's own text (a title, a
// label, a button). Prose (a hint, a picture's caption, a status or
// summary sentence) and preformatted text keep their own lines, and are
// only held to being whole.
'use strict';

function textFits(root) {
    const ROWS = '.byte-end, .byte-row, tr, caption, summary';
    const PROSE = '.hint, pre, figcaption, [role=status], .relocation-summary';
    // checkVisibility: not inside a closed <details>, whose content keeps its boxes.
    const laidOut = (element) => element.getClientRects().length > 0 &&
        element.checkVisibility({ visibilityProperty: true });
    const named = (element) => element.tagName.toLowerCase() +
        (element.className ? '.' + String(element.className).trim().replace(/\s+/g, '.') : '');
    const clipping = (element) => {
        const clips = [];
        for (let box = element; box && box !== document.documentElement; box = box.parentElement) {
            if (getComputedStyle(box).overflowX !== 'visible') {
                const shape = box.getBoundingClientRect();
                const left = shape.left + box.clientLeft;
                const top = shape.top + box.clientTop;
                clips.push({ name: named(box), left, right: left + box.clientWidth, top, bottom: top + box.clientHeight });
            }
        }
        clips.push({ name: 'the window', left: 0, right: document.documentElement.clientWidth, top: -Infinity,
            bottom: Infinity });
        return clips;
    };
    const cut = [];
    const lines = new Map();    // a record's element: the boxes of its text
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const element = node.parentElement;
        if (!node.nodeValue.trim() || !laidOut(element))
            continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        const boxes = Array.from(range.getClientRects()).filter((box) => box.width > 0);
        const own = element.getBoundingClientRect();
        const clips = [{ name: named(element) + "'s own box", left: own.left, right: own.right, top: own.top,
            bottom: own.bottom }].concat(clipping(element));
        for (const box of boxes) {
            const past = clips.find((clip) => box.left < clip.left - 1 || box.right > clip.right + 1 ||
                box.top < clip.top - 1 || box.bottom > clip.bottom + 1);
            if (past)
                cut.push({ text: node.nodeValue.trim(), where: named(element), past: past.name });
        }
        if (element.closest(PROSE))
            continue;
        const record = element.closest(ROWS) || element;
        lines.set(record, (lines.get(record) || []).concat(boxes));
    }
    const wrapped = [];
    for (const [record, boxes] of lines) {
        const middle = (box) => (box.top + box.bottom) / 2;
        const first = boxes[0];
        if (first && boxes.some((box) => Math.abs(middle(box) - middle(first)) > first.height / 2))
            wrapped.push({ text: record.innerText, where: named(record) });
    }
    return { cut, wrapped };
}
