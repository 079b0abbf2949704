// SPDX-License-Identifier: BSD-2-Clause
// axe-core's audit of the page (axe, loaded before this): its violations,
// one line each.
/* global axe */
'use strict';

function accessibilityAudit(done) {
    axe.run(document, { resultTypes: ['violations'] }).then(
        (r) => done(r.violations.map((v) => v.id + ': ' + v.help + ' (' + v.nodes.map((n) => n.target.join(' ')).join(', ') + ')')),
        (e) => done(['the audit failed: ' + e]));
}
