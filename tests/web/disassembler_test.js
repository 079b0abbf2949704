// SPDX-License-Identifier: BSD-2-Clause
// The page's disassembler (web/engine/disassembler.js over the site's
// disassembler module) against another decoder, ndisasm -b16: on the
// code of every opcode group of the 8086 to the 386 and the x87 that nasm
// assembles from tests/web/opcodes16.asm, and on the load images of
// samples/PROG.EXE and samples/PROG2.EXE from their entry points, both
// decode the same bytes from the same start and must find the same
// instructions, boundary for boundary and mnemonic for mnemonic, but for
// the few differences stated below, each with its reason. Then the
// records ndisasm does not show (the texts, the branches' targets, where
// the operands lie) on a table of cases.
//
//   node tests/web/disassembler_test.js SITE
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { checks } = require('./checks.js');
const { ndisasmOracle } = require('./ndisasm_oracle.js');
const { pageModules } = require('./site_scripts.js');

const site = path.resolve(process.argv[2]);
const tree = path.resolve(__dirname, '..', '..');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'disassembler-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

const { check, finish } = checks('disassembler');

const { Disassembler } = pageModules(['Disassembler'], { site });

const { NAMES, DECODED_DIFFERENTLY, ndisasmLines, compare } = ndisasmOracle(check);

function decodeAll(bytes, ip) {
    return Disassembler.decode(bytes, ip, bytes.length);
}

// opcodes16.asm, assembled at 100h as its org says.
function opcodeGroups() {
    const binary = path.join(work, 'opcodes16.bin');
    childProcess.execFileSync('nasm', ['-f', 'bin', '-o', binary, path.join(__dirname, 'opcodes16.asm')]);
    const bytes = fs.readFileSync(binary);
    return compare('opcodes16.asm', bytes, decodeAll(bytes, 0x100), ndisasmLines(binary, 0, 0x100));
}

// A sample's load image, from its entry point (CS:IP) to the file's end.
function sampleImage(name) {
    const file = path.join(tree, 'samples', name);
    const bytes = fs.readFileSync(file);
    const word = (at) => bytes.readUInt16LE(at);
    const [ip, cs, headerSize] = [word(0x14), word(0x16), 16 * word(0x08)];
    const entry = headerSize + 16 * cs + ip;
    const image = bytes.subarray(entry);
    return compare(name, image, decodeAll(image, ip), ndisasmLines(file, entry, ip));
}

// ---- what ndisasm does not show: each record's fields -------------------

// [start, length, kind] of each part.
const CASES = [
    { what: 'a far jump: its pointer\'s offset and segment', ip: 0x100, bytes: [0xEA, 0x78, 0x56, 0x34, 0x12],
        lines: [{ text: 'jmp far 1234h:5678h', mnemonic: 'jmp', length: 5,
            parts: [[1, 2, 'pointerOffset'], [3, 2, 'pointerSegment']] }] },
    { what: 'a far call through a 32-bit offset', ip: 0, bytes: [0x66, 0x9A, 0x78, 0x56, 0x34, 0x12, 0x00, 0xF0],
        lines: [{ text: 'call far F000h:12345678h', mnemonic: 'call', length: 8,
            parts: [[2, 4, 'pointerOffset'], [6, 2, 'pointerSegment']] }] },
    { what: 'a displacement and an immediate', ip: 0, bytes: [0xC7, 0x87, 0x34, 0x12, 0x78, 0x56],
        lines: [{ text: 'mov word ptr [bx+1234h], 5678h', mnemonic: 'mov', length: 6,
            parts: [[2, 2, 'displacement'], [4, 2, 'immediate']] }] },
    { what: 'a segment loaded as an immediate', ip: 0, bytes: [0xB8, 0x34, 0x12, 0x8E, 0xD8],
        lines: [{ text: 'mov ax, 1234h', mnemonic: 'mov', length: 3, parts: [[1, 2, 'immediate']] },
            { text: 'mov ds, ax', mnemonic: 'mov', length: 2, parts: [] }] },
    { what: 'a direct address, a displacement', ip: 0, bytes: [0xA1, 0x34, 0x12],
        lines: [{ text: 'mov ax, word ptr [1234h]', mnemonic: 'mov', length: 3, parts: [[1, 2, 'displacement']] }] },
    { what: 'two immediates', ip: 0, bytes: [0xC8, 0x10, 0x00, 0x01],
        lines: [{ text: 'enter 10h, 1h', mnemonic: 'enter', length: 4, parts: [[1, 2, 'immediate'], [3, 1, 'immediate']] }] },
    { what: 'a 32-bit address with an index', ip: 0, bytes: [0x67, 0x8B, 0x84, 0x8B, 0x78, 0x56, 0x34, 0x12],
        lines: [{ text: 'mov ax, word ptr [ebx+ecx*4+12345678h]', mnemonic: 'mov', length: 8,
            parts: [[4, 4, 'displacement']] }] },
    { what: 'a relative call: its target from the IP given', ip: 0x100, bytes: [0xE8, 0xFD, 0xFF],
        lines: [{ text: 'call 100h', mnemonic: 'call', length: 3, branch: 0x100, parts: [[1, 2, 'immediate']] }] },
    { what: 'a jump back past IP 0, its target in 16 bits', ip: 0, bytes: [0xEB, 0xFC],
        lines: [{ text: 'jmp 0FFFEh', mnemonic: 'jmp', length: 2, branch: 0xFFFE, parts: [[1, 1, 'immediate']] }] },
    { what: 'a jump on past FFFFh', ip: 0xFFFE, bytes: [0xE9, 0x10, 0x00],
        lines: [{ text: 'jmp 11h', mnemonic: 'jmp', length: 3, branch: 0x11, parts: [[1, 2, 'immediate']] }] },
    { what: 'the IP of a later instruction', ip: 0x1FE, bytes: [0x90, 0x90, 0xE2, 0xFE, 0x0F, 0x84, 0xFA, 0xFF],
        lines: [{ text: 'nop', mnemonic: 'nop', length: 1, parts: [] },
            { text: 'nop', mnemonic: 'nop', length: 1, parts: [] },
            { text: 'loop 200h', mnemonic: 'loop', length: 2, branch: 0x200, parts: [[1, 1, 'immediate']] },
            { text: 'jz 200h', mnemonic: 'jz', length: 4, branch: 0x200, parts: [[2, 2, 'immediate']] }] },
    { what: 'an indirect call, no relative branch', ip: 0, bytes: [0xFF, 0x17],
        lines: [{ text: 'call word ptr [bx]', mnemonic: 'call', length: 2, parts: [] }] },
    { what: 'the prefixes in the text, not in the mnemonic', ip: 0, bytes: [0xF3, 0xA5, 0xF0, 0x01, 0x07],
        lines: [{ text: 'rep movsw', mnemonic: 'movsw', length: 2, parts: [] },
            { text: 'lock add word ptr [bx], ax', mnemonic: 'add', length: 3, parts: [] }] },
    { what: 'the x87 operand\'s size', ip: 0, bytes: [0xDB, 0x2A, 0xDD, 0x07],
        lines: [{ text: 'fld tbyte ptr [bp+si]', mnemonic: 'fld', length: 2, parts: [] },
            { text: 'fld qword ptr [bx]', mnemonic: 'fld', length: 2, parts: [] }] },
    { what: 'a byte that begins no instruction, then one that does', ip: 0, bytes: [0xFE, 0xF8],
        lines: [{ text: 'db 0FEh', mnemonic: 'db', length: 1, invalid: true, parts: [] },
            { text: 'clc', mnemonic: 'clc', length: 1, parts: [] }] },
    { what: 'an instruction that the bytes end inside', ip: 0, bytes: [0xB8, 0x34],
        lines: [{ text: 'db 0B8h', mnemonic: 'db', length: 1, invalid: true, parts: [] },
            { text: 'db 34h', mnemonic: 'db', length: 1, invalid: true, parts: [] }] },
    { what: 'the numbers of db as the formatter writes them', ip: 0, bytes: [0x63, 0x0A],
        lines: [{ text: 'db 63h', mnemonic: 'db', length: 1, invalid: true, parts: [] },
            { text: 'db 0Ah', mnemonic: 'db', length: 1, invalid: true, parts: [] }] },
    { what: 'db of a byte below 10h', ip: 0, bytes: [0x00],
        lines: [{ text: 'db 0h', mnemonic: 'db', length: 1, invalid: true, parts: [] }] },
    { what: 'no more lines than asked for', ip: 0, bytes: [0x90, 0x90, 0x90], maxCount: 2,
        lines: [{ text: 'nop', mnemonic: 'nop', length: 1, parts: [] },
            { text: 'nop', mnemonic: 'nop', length: 1, parts: [] }] },
];

function recordCases() {
    for (const { what, ip, bytes, lines, maxCount } of CASES) {
        const decoded = Disassembler.decode(Uint8Array.from(bytes), ip, maxCount || bytes.length);
        let offset = 0;
        const expected = lines.map((line) => {
            const record = {
                offset,
                length: line.length,
                text: line.text,
                mnemonic: line.mnemonic,
                invalid: line.invalid === true,
                branch: line.branch === undefined ? null : { target: line.branch },
                parts: line.parts.map(([start, length, kind]) => ({ start, length, kind })),
            };
            offset += line.length;
            return record;
        });
        check(JSON.stringify(decoded) === JSON.stringify(expected),
            what + ':\n  got      ' + JSON.stringify(decoded) + '\n  expected ' + JSON.stringify(expected));
    }
    return CASES.length;
}

Disassembler.ready.then(() => {
    const instructions = opcodeGroups() + sampleImage('PROG.EXE') + sampleImage('PROG2.EXE');
    for (const entry of NAMES)
        check(entry.used > 0, 'NAMES: ndisasm\'s ' + entry.ndisasm + ' for Zydis\'s ' + entry.zydis + ' was never needed');
    for (const entry of DECODED_DIFFERENTLY)
        check(entry.used > 0, 'DECODED_DIFFERENTLY: ' + entry.what + ' were never met');
    const cases = recordCases();
    finish(() => instructions + ' instructions against ndisasm -b16 (opcodes16.asm, the samples\' load ' +
        'images) and ' + cases + ' cases of records: passed');
});
