// SPDX-License-Identifier: BSD-2-Clause
// The elements named name: by their aria-label, the text of their <label>,
// or a button's text.
'use strict';

function labelled(name) {
    const found = [];
    for (const e of document.querySelectorAll('[aria-label]')) {
        if (e.getAttribute('aria-label') === name)
            found.push(e);
    }
    for (const l of document.querySelectorAll('label')) {
        if (l.textContent.trim() === name && l.control)
            found.push(l.control);
    }
    for (const b of document.querySelectorAll('button')) {
        if (b.textContent.trim() === name)
            found.push(b);
    }
    return found;
}
