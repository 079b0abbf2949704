// SPDX-License-Identifier: BSD-2-Clause
// The tally of a node test: check(ok, what) says each failure as it is
// met; finish(summary) ends the run, with status 1 after any failure, and
// after none with the line summary(count) gives (the web stage prints a
// test's last line).
//
//   const { check, finish } = checks('program rules');
//   check(ok, 'what was expected');
//   finish((count) => count + ' checks passed');
'use strict';

function checks(name) {
    let count = 0;
    let failures = 0;
    function check(ok, what) {
        ++count;
        if (!ok) {
            console.log(name + ': FAILED: ' + what);
            ++failures;
        }
        return ok;
    }
    function finish(summary) {
        if (failures > 0) {
            console.log(name + ': ' + failures + ' of ' + count + ' checks FAILED');
            process.exit(1);
        }
        console.log(name + ': ' + summary(count));
    }
    return { check, finish };
}

module.exports = { checks };
