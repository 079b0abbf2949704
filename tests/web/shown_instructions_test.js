// SPDX-License-Identifier: BSD-2-Clause
// The instructions the page showed at differences (tests/web/kinds_test.py
// writes what each side's region showed, as a person sees it) against
// ndisasm -b16 on the same bytes of the same file from the same start:
// the same boundaries and mnemonics, but for what tests/web/ndisasm_oracle.js
// states. The file it reads holds a list of
//   { what, file, skip, ip, lines: [{ offset, length, text }] }
// skip: the file offset where decoding started; ip: the instruction
// pointer there; each line's offset counted from skip.
//
//   node tests/web/shown_instructions_test.js SHOWN.json
'use strict';

const fs = require('fs');
const { checks } = require('./checks.js');
const { ndisasmOracle } = require('./ndisasm_oracle.js');

const { check, finish } = checks('shown instructions');
const { fromMnemonic, ndisasmLines, compare } = ndisasmOracle(check);

let compared = 0;
for (const shown of JSON.parse(fs.readFileSync(process.argv[2], 'utf8'))) {
    const last = shown.lines[shown.lines.length - 1];
    const end = last.offset + last.length;
    const bytes = fs.readFileSync(shown.file).subarray(shown.skip, shown.skip + end);
    const ours = shown.lines.map((line) => Object.assign({ mnemonic: fromMnemonic(line.text)[0],
        invalid: /^db /.test(line.text) }, line));
    const theirs = ndisasmLines(shown.file, shown.skip, shown.ip).filter((line) => line.offset < end);
    compared += compare(shown.what, bytes, ours, theirs);
}
finish(() => compared + ' instructions the page showed, against ndisasm -b16: passed');
