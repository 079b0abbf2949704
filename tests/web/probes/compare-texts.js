// SPDX-License-Identifier: BSD-2-Clause
// The Compare tool's two lines of text about its pair, as a person sees
// them: the summary above the bytes and the status line, each its
// rendered text, or null where it is not laid out or not visible. Reads
// nothing else, so that it is quick beside a long report.
'use strict';

function compareTexts() {
    const panel = document.getElementById('panel-compare');
    const seen = (selector) => {
        const element = panel.querySelector(selector);
        return element.getClientRects().length > 0 && getComputedStyle(element).visibility === 'visible' ?
            element.innerText : null;
    };
    return { summary: seen('.relocation-summary'), status: seen('.byte-status') };
}
