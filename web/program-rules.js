// SPDX-License-Identifier: BSD-2-Clause
// STAND-IN for the rules entry of the WebAssembly build: the same
// interface, ProgramRules.ready and ProgramRules.compareLayout, computed
// for now from the page's own ToolArguments and FileBytes, so that the
// byte view asks this module, never the header, where the compared bytes
// start. It goes when the entry over the programs' own code lands.
'use strict';

const ProgramRules = (() => {
    const ready = Promise.resolve();
    const LARGEST_FILE = 0xFFFFFFFF;

    function sideOf(head, length) {
        const isMz = FileBytes.isMz(head);
        const start = isMz ? 16 * FileBytes.wordAt(head, 8) : 0;
        return { isMz, start, count: Math.max(0, length - start) };
    }

    // See the entry's interface: runs, origin, and each file's isMz, start
    // and count.
    function compareLayout(firstHead, firstLength, secondHead, secondLength, optionWords) {
        const first = sideOf(firstHead, firstLength);
        const second = sideOf(secondHead, secondLength);
        const optionsRun = optionWords.length <= 2 && optionWords.every((word) => /^-[Hh]/.test(word));
        return {
            runs: optionsRun && firstLength <= LARGEST_FILE && secondLength <= LARGEST_FILE,
            origin: ToolArguments.displayOrigin(optionWords.join(' '), second.isMz),
            first,
            second,
        };
    }

    return { ready, compareLayout };
})();
