// SPDX-License-Identifier: BSD-2-Clause
// The page's parts as its scripts find them: the elements a view uses,
// found once by their selectors, and the result panel, which both tools
// share and index.html writes once, as a <template>.
'use strict';

const PageParts = (() => {
    // { name: element } for { name: selector }, each found in root; a
    // selector that finds nothing is a fault of the markup, told at once.
    function find(root, selectors) {
        const parts = {};
        for (const [name, selector] of Object.entries(selectors)) {
            parts[name] = root.querySelector(selector);
            if (!parts[name])
                throw new Error('the page has no ' + selector + ' in #' + root.id);
        }
        return parts;
    }

    // The results of the tool of panel, made from the template after its
    // message: the command line (its field's id begins with prefix), the
    // exit status, the panel's own views, Save, Copy and the report.
    function makeResult(panel, prefix) {
        const result = document.getElementById('result-template').content.firstElementChild.cloneNode(true);
        const command = result.querySelector('.command-line');
        command.id = prefix + '-command';
        result.querySelector('.command label').htmlFor = command.id;
        const own = panel.querySelector(':scope > .tool-views');
        result.querySelector('.tool-views').replaceWith(own);
        panel.querySelector('.message').after(result);
        return result;
    }

    return { find, makeResult };
})();
