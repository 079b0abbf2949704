// SPDX-License-Identifier: BSD-2-Clause
// The page's one guard against stale answers: a view that asks for what
// comes later (a file's bytes, a decoding) draws the answer only where it
// has asked nothing since and was not cleared, so that a slow answer never
// puts old bytes or text on screen over newer ones.
//
//   const answers = LatestAnswer.create();
//   const current = answers.ask();    ... await ...    if (!current()) return;
//   answers.drop();                   every answer asked for so far is stale
'use strict';

const LatestAnswer = (() => {
    function create() {
        let latest = 0;
        return {
            ask() {
                const asked = ++latest;
                return () => asked === latest;
            },
            drop() {
                ++latest;
            },
        };
    }

    return { create };
})();
