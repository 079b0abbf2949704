// SPDX-License-Identifier: BSD-2-Clause
// The milliseconds from a click on the control labelled name (a box) to
// the next change of the element that selector finds (its attributes or
// what it holds), for each of count clicks, one after another.
'use strict';

function timedToggle(name, selector, count, done) {
    const box = Array.from(document.querySelectorAll('label')).find((label) => label.textContent.trim() === name).control;
    const watched = document.querySelector(selector);
    const times = [];
    const click = () => {
        if (times.length === count)
            return done(times);
        const started = performance.now();
        const observer = new MutationObserver(() => {
            observer.disconnect();
            times.push(performance.now() - started);
            setTimeout(click, 50);
        });
        observer.observe(watched, { attributes: true, childList: true, subtree: true, characterData: true });
        box.click();
    };
    click();
}
