// SPDX-License-Identifier: BSD-2-Clause
// The report view's text (web/report-view.js, ReportView.byteText) under
// node: UTF-8 shown as its characters, each byte outside a UTF-8 sequence
// as one U+FFFD, and the lines of the bytes kept.
//
//   node tests/web/report_text_test.js
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

const source = fs.readFileSync(path.join(__dirname, '..', '..', 'web', 'report-view.js'), 'utf8');
const context = vm.createContext({ TextDecoder, Blob, URL, setTimeout });
vm.runInContext(source + '\nthis.ReportView = ReportView;', context);
const byteText = context.ReportView.byteText;

const R = '\uFFFD';
const cases = [
    // [what, bytes, text]
    ['ASCII', [0x0A, 0x41, 0x0A], '\nA\n'],
    ['a two-byte character', [0x70, 0x72, 0xC3, 0xB6, 0x67], 'pr\u00F6g'],
    ['three and four bytes', [0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80], '\u20AC\u{1F600}'],
    ['a byte of windows-1252', [0x93, 0x41, 0x94], R + 'A' + R],
    ['C1 controls are no characters', [0x80, 0x9F], R + R],
    ['a cut sequence: one for each byte', [0xE2, 0x82, 0x41], R + R + 'A'],
    ['a cut sequence at the end', [0x41, 0xF0, 0x9F, 0x98], 'A' + R + R + R],
    ['an overlong slash', [0xC0, 0xAF], R + R],
    ['an overlong three-byte form', [0xE0, 0x80, 0xAF], R + R + R],
    ['a surrogate', [0xED, 0xA0, 0x80], R + R + R],
    ['past U+10FFFF', [0xF4, 0x90, 0x80, 0x80], R + R + R + R],
    ['the last code point', [0xF4, 0x8F, 0xBF, 0xBF], '\u{10FFFF}'],
    ['a line feed inside a sequence ends it', [0xC3, 0x0A, 0xB6], R + '\n' + R],
    ['a leading byte order mark is kept', [0xEF, 0xBB, 0xBF, 0x41], '\uFEFFA'],
    ['a real U+FFFD', [0xEF, 0xBF, 0xBD], R],
];

let failures = 0;
function check(ok, what) {
    if (!ok) {
        console.log('report text: FAILED: ' + what);
        ++failures;
    }
}

for (const [what, bytes, text] of cases) {
    const got = byteText(new Uint8Array(bytes));
    check(got === text, what + ': ' + JSON.stringify(got) + ', not ' + JSON.stringify(text));
}

// Long enough to cross the decoder's chunks, with a bad byte among them:
// every character in its place.
const names = 'File1: pr\u00F6g %s.EXE\nProgram = \u00FCN\u00EF.EXE\n';
const encoded = Buffer.from(names.repeat(3000), 'utf8');
const long = new Uint8Array(encoded.length + 1);
long.set(encoded, 1);
long[0] = 0xFF;
check(byteText(long) === R + names.repeat(3000), 'a long report after a bad byte');
check(byteText(encoded) === names.repeat(3000), 'a long report of UTF-8');

if (failures > 0)
    process.exit(1);
console.log('report text: ' + (cases.length + 2) + ' cases passed');
