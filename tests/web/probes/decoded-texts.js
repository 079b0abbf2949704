// SPDX-License-Identifier: BSD-2-Clause
// The texts the page's disassembler gives for bytes decoded from ip, or
// one line saying why it could not.
/* global Disassembler */
'use strict';

function decodedTexts(bytes, ip, done) {
    Disassembler.ready.then(() => done(Disassembler.decode(Uint8Array.from(bytes), ip, bytes.length)
        .map((line) => line.text)), (error) => done(['not ready: ' + error]));
}
