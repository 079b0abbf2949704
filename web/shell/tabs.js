// SPDX-License-Identifier: BSD-2-Clause
// The page's tabs, one a tool: a click or the arrow keys choose one, and
// its panel alone is shown.
'use strict';

const Tabs = (() => {
    function selectTool(tab) {
        for (const other of document.querySelectorAll('[role=tab]')) {
            const selected = other === tab;
            other.setAttribute('aria-selected', String(selected));
            document.getElementById(other.getAttribute('aria-controls')).hidden = !selected;
        }
    }

    function setUp() {
        const tabs = Array.from(document.querySelectorAll('[role=tab]'));
        for (const tab of tabs) {
            tab.addEventListener('click', () => selectTool(tab));
            tab.addEventListener('keydown', (event) => {
                const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
                if (!step)
                    return;
                event.preventDefault();
                const next = tabs[(tabs.indexOf(tab) + step + tabs.length) % tabs.length];
                next.focus();
                selectTool(next);
            });
        }
    }

    return { setUp };
})();
