// SPDX-License-Identifier: BSD-2-Clause
// The report view's text (web/shell/report-view.js, ReportView.byteText) under
// node: UTF-8 shown as its characters, each byte outside a UTF-8 sequence
// as one U+FFFD, and the lines of the bytes kept; and the view of a report
// too long for a page, shown a part at a time, the part of a line chosen.
//
//   node tests/web/report_text_test.js
'use strict';

const { checks } = require('./checks.js');
const { pageModules } = require('./site_scripts.js');

// The elements the view makes and the window it listens to, as bare as it uses them.
const fakeElement = () => ({ style: {}, setAttribute: () => {}, remove: () => {}, replaceChildren: () => {} });
const { ReportView } = pageModules(['ReportView'], { globals: { Blob, URL, setTimeout,
    getComputedStyle: () => ({ paddingTop: '0', paddingBottom: '0', lineHeight: '16' }),
    document: { createElement: fakeElement }, window: { addEventListener: () => {} } } });
const byteText = ReportView.byteText;
const { check, finish } = checks('report text');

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

// The edges of each form, alone and after a bad byte: UTF-8 throughout
// is decoded by the browser's decoder, anything else by the view's own.
const edges = [
    ['U+0080', [0xC2, 0x80], '\u0080'],
    ['U+07FF', [0xDF, 0xBF], '\u07FF'],
    ['U+0800', [0xE0, 0xA0, 0x80], '\u0800'],
    ['U+D7FF', [0xED, 0x9F, 0xBF], '\uD7FF'],
    ['U+E000', [0xEE, 0x80, 0x80], '\uE000'],
    ['U+FFFF', [0xEF, 0xBF, 0xBF], '\uFFFF'],
    ['U+10000', [0xF0, 0x90, 0x80, 0x80], '\u{10000}'],
    ['U+10FFFF', [0xF4, 0x8F, 0xBF, 0xBF], '\u{10FFFF}'],
    ['an overlong two-byte form', [0xC1, 0xBF], R + R],
    ['an overlong three-byte form', [0xE0, 0x9F, 0xBF], R + R + R],
    ['an overlong four-byte form', [0xF0, 0x8F, 0xBF, 0xBF], R + R + R + R],
    ['the first surrogate', [0xED, 0xA0, 0x80], R + R + R],
    ['F5 leads nothing', [0xF5, 0x80, 0x80, 0x80], R + R + R + R],
    ['a continuation byte that is not', [0xE1, 0x80, 0xC0], R + R + R],
    ['a four-byte form cut by ASCII', [0xF1, 0x80, 0x80, 0x41], R + R + R + 'A'],
    ['a two-byte lead at the end', [0xC3], R],
    ['a lead before DEL', [0xC3, 0x7F], R + '\x7F'],
    ['a lead before another lead', [0xC3, 0xC0], R + R],
    ['DEL', [0x7F], '\x7F'],
];
for (const [what, bytes, text] of edges) {
    cases.push([what, bytes, text]);
    cases.push([what + ' after a bad byte', [0xFF].concat(bytes), R + text]);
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

// The view's lines are the text's: a line holding characters of several
// bytes ends where its line feed is, and the next begins after it.
function fakePre() {
    return { style: {}, dataset: {}, textContent: '', scrollTop: 0, scrollHeight: 0, clientHeight: 400, clientWidth: 600,
        addEventListener: () => {}, before: () => {}, classList: { remove: () => {}, toggle: () => {} } };
}
const marks = { replaceChildren: () => {} };
const pre = fakePre();
const view = ReportView.create(pre, marks);
const report = Buffer.from('\n\nFile1: pr\u00F6g %s.EXE\nFile2: \u00FCn\u00EF.exe\n', 'utf8');
check(view.show(new Uint8Array(report)) === true, 'a small report is shown whole');
check(pre.textContent === view.text() && view.text() === report.toString('utf8'), 'the view holds the text');
check(view.lineCount() === 4, 'the lines of a report ending in a line feed: ' + view.lineCount());
check(view.lineText(2) === 'File1: pr\u00F6g %s.EXE', 'a line of UTF-8: ' + JSON.stringify(view.lineText(2)));
check(view.lineText(3) === 'File2: \u00FCn\u00EF.exe', 'the line after it: ' + JSON.stringify(view.lineText(3)));
view.show(new Uint8Array([0x61, 0xF6, 0x0A, 0x62, 0xFF]));
check(view.lineCount() === 2 && view.lineText(0) === 'a' + R && view.lineText(1) === 'b' + R,
    'the last line of a report without a line feed: ' + JSON.stringify([view.lineText(0), view.lineText(1)]));

// A report longer than the view lays out: shown a part at a time, its
// lines numbered in the whole report, the part that holds a line chosen
// shown when it is chosen, from a mark of lines at or before it.
const rows = 1700000;
const rowText = (n) => ('      ' + n.toString(16).toUpperCase()).slice(-7) + 'h    00h    01h';
const longReport = Buffer.from(Array.from({ length: rows }, (unused, n) => rowText(n)).join('\n') + '\n');
const longPre = fakePre();
const longView = ReportView.create(longPre, marks);
check(longView.show(new Uint8Array(longReport)) === false, 'a report of ' + longReport.length + ' bytes is shown in part');
check(longView.lineCount() === rows && longView.shownLineCount() < rows, 'its lines: ' + longView.lineCount() +
    ', ' + longView.shownLineCount() + ' shown');
for (const line of [rows - 1, 1234567, 5]) {
    longView.choose(line, true, line + 2);
    check(longView.lineText(line) === rowText(line) && longPre.dataset.chosenLines === line + '-' + (line + 2),
        'line ' + line + ' chosen: ' + JSON.stringify(longView.lineText(line)) + ', ' + longPre.dataset.chosenLines);
}

finish((count) => count + ' checks passed');
