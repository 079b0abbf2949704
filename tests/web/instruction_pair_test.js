// SPDX-License-Identifier: BSD-2-Clause
// Both files' instructions at a difference (web/compare/instruction-pair.js over
// the site's disassembler) on pairs of code made here: where decoding
// starts, the rows shown, their texts and marks, for a relative call
// whose target moved, a changed instruction, one that changes length,
// operands on relocated words, a difference at the file's first byte,
// the 16 bytes the rule looks back, unrelated bytes before a difference
// (a start for each file) and the start moved by a byte; each case's
// first line shown on each side, which the view states as the start.
//
//   node tests/web/instruction_pair_test.js SITE
'use strict';

const path = require('path');
const { checks } = require('./checks.js');
const { pageModules } = require('./site_scripts.js');

const site = path.resolve(process.argv[2]);
const { Disassembler, InstructionPair } = pageModules(['Disassembler', 'InstructionPair'], { site });

const { check, finish } = checks('instruction pair');

// A few instructions of a .COM program, each at the compared offset
// written before it, and a tail of NOPs to decode into.
const CODE = [
    /* 0 */ 0x55,                           // push bp
    /* 1 */ 0x8B, 0xEC,                     // mov bp, sp
    /* 3 */ 0xB8, 0x34, 0x12,               // mov ax, 1234h: a segment, relocated
    /* 6 */ 0x8E, 0xD8,                     // mov ds, ax
    /* 8 */ 0xE8, 0x10, 0x00,               // call 11Bh
    /* 11 */ 0x89, 0xC3,                    // mov bx, ax
    /* 13 */ 0x9A, 0x00, 0x00, 0x34, 0x12,  // call far 1234h:0h, its segment relocated
    /* 18 */ 0x40,                          // inc ax
    /* 19 */ 0x43,                          // inc bx
    /* 20 */ 0xC3,                          // ret
].concat(new Array(64).fill(0x90));
const RELOCATED = [4, 5, 16, 17];

function changed(bytes, changes) {
    const copy = Uint8Array.from(bytes);
    for (const [at, value] of Object.entries(changes))
        copy[at] = value;
    return copy;
}

// A file of the pair: its bytes from compared offset `start`, loaded as a
// .COM program is (IP 100h at its first byte).
function file(bytes, start) {
    return {
        bytes: bytes.subarray(start),
        start,
        ip: (offset) => 0x100 + offset,
        relocated: (offset) => RELOCATED.includes(offset),
    };
}

// Each case: the pair (CODE with the bytes of first and second changed),
// the difference, the start shift, then the start the rule gives, the
// start taken and the rows, one [address, first's text, second's text] a
// row (null where a side has no line), and the marks that are not the
// default: differs (false), targetMoved (null), relocated ([], but for
// RELOCATED_MARKS), by row address, for both sides but where a side's
// own (first, second) are given.
const RELOCATED_MARKS = { 3: { relocated: [[1, 2, 'immediate']] }, 13: { relocated: [[3, 2, 'pointerSegment']] } };
// The call at 8 goes 30h further in the second file.
const CALL_MOVED = { second: { 9: 0x40 }, difference: [9, 10] };
const CALL_MOVED_MARKS = { 8: { differs: true, targetMoved: { first: 0x11B, second: 0x14B } } };
const CALL_MOVED_ROWS = [[3, 'mov ax, 1234h', 'mov ax, 1234h'], [6, 'mov ds, ax', 'mov ds, ax'],
    [8, 'call 11Bh', 'call 14Bh'], [11, 'mov bx, ax', 'mov bx, ax'], [13, 'call far 1234h:0000h', 'call far 1234h:0000h']];
const FIRST_ROWS = [[0, 'push bp', 'push bp'], [1, 'mov bp, sp', 'mov bp, sp']];
const CASES = [
    Object.assign({
        what: 'a relative call whose target moved by three paragraphs',
        ruleStart: 0, start: 0, rows: FIRST_ROWS.concat(CALL_MOVED_ROWS), marks: CALL_MOVED_MARKS,
    }, CALL_MOVED),
    {
        what: 'a changed instruction',
        second: { 12: 0xCB }, difference: [12, 13],
        ruleStart: 0, start: 0,
        rows: FIRST_ROWS.concat([[3, 'mov ax, 1234h', 'mov ax, 1234h'], [6, 'mov ds, ax', 'mov ds, ax'],
            [8, 'call 11Bh', 'call 11Bh'], [11, 'mov bx, ax', 'mov bx, cx'],
            [13, 'call far 1234h:0000h', 'call far 1234h:0000h'], [18, 'inc ax', 'inc ax']]),
        marks: { 11: { differs: true } },
    },
    {
        what: 'a changed instruction of another length, the two files out of step and back',
        second: { 18: 0xB0 }, difference: [18, 19],
        ruleStart: 3, start: 3,
        rows: [[3, 'mov ax, 1234h', 'mov ax, 1234h'], [6, 'mov ds, ax', 'mov ds, ax'],
            [8, 'call 11Bh', 'call 11Bh'], [11, 'mov bx, ax', 'mov bx, ax'],
            [13, 'call far 1234h:0000h', 'call far 1234h:0000h'], [18, 'inc ax', 'mov al, 43h'], [19, 'inc bx', null],
            [20, 'ret', 'ret']],
        marks: { 18: { differs: true }, 19: { differs: true } },
    },
    {
        what: 'a jump whose prefix changed as well as its target: no target merely moved',
        first: { 18: 0x2E, 19: 0x74, 20: 0x05 }, second: { 18: 0x3E, 19: 0x74, 20: 0x09 }, difference: [18, 21],
        ruleStart: 3, start: 3,
        rows: [[3, 'mov ax, 1234h', 'mov ax, 1234h'], [6, 'mov ds, ax', 'mov ds, ax'], [8, 'call 11Bh', 'call 11Bh'],
            [11, 'mov bx, ax', 'mov bx, ax'], [13, 'call far 1234h:0000h', 'call far 1234h:0000h'],
            [18, 'jz 11Ah', 'jz 11Eh'], [21, 'nop', 'nop'], [22, 'nop', 'nop']],
        marks: { 18: { differs: true } },
    },
    {
        what: 'operands on relocated words: a segment loaded and a far call\'s segment',
        second: { 4: 0x40, 16: 0x40 }, difference: [4, 5],
        ruleStart: 0, start: 0,
        rows: FIRST_ROWS.concat([[3, 'mov ax, 1234h', 'mov ax, 1240h'], [6, 'mov ds, ax', 'mov ds, ax'],
            [8, 'call 11Bh', 'call 11Bh']]),
        marks: { 3: { differs: true, relocated: [[1, 2, 'immediate']] } },
    },
    {
        what: 'the far call\'s relocated segment',
        second: { 16: 0x40 }, difference: [16, 17],
        ruleStart: 0, start: 0,
        rows: [[1, 'mov bp, sp', 'mov bp, sp'], [3, 'mov ax, 1234h', 'mov ax, 1234h'],
            [6, 'mov ds, ax', 'mov ds, ax'], [8, 'call 11Bh', 'call 11Bh'], [11, 'mov bx, ax', 'mov bx, ax'],
            [13, 'call far 1234h:0000h', 'call far 1240h:0000h'], [18, 'inc ax', 'inc ax'], [19, 'inc bx', 'inc bx']],
        marks: { 13: { differs: true, relocated: [[3, 2, 'pointerSegment']] } },
    },
    {
        what: 'a relocated word decoded across two instructions, the start moved into the far call',
        second: { 16: 0x40 }, difference: [16, 17], startShift: 14,
        ruleStart: 0, start: 14,
        rows: [[14, 'add byte ptr [bx+si], al', 'add byte ptr [bx+si], al'], [16, 'xor al, 12h', 'inc ax'],
            [17, null, 'adc al, byte ptr [bx+si+43h]'], [18, 'inc ax', null]],
        marks: { 16: { differs: true, first: { relocated: [[1, 1, 'immediate']] } }, 17: { differs: true },
            18: { differs: true } },
    },
    {
        what: 'a difference at the file\'s first byte',
        second: { 0: 0x53 }, difference: [0, 1],
        ruleStart: 0, start: 0,
        rows: [[0, 'push bp', 'push bx'], [1, 'mov bp, sp', 'mov bp, sp'], [3, 'mov ax, 1234h', 'mov ax, 1234h']],
        marks: { 0: { differs: true } },
    },
    {
        what: 'the rule looks back 16 bytes and no further, and starts where an earlier start decodes through',
        second: { 45: 0x41 }, difference: [45, 46], from: 21,
        ruleStart: 30, start: 30,
        rows: [[40, 'nop', 'nop'], [41, 'nop', 'nop'], [42, 'nop', 'nop'], [43, 'nop', 'nop'], [44, 'nop', 'nop'],
            [45, 'nop', 'inc cx'], [46, 'nop', 'nop'], [47, 'nop', 'nop']],
        marks: { 45: { differs: true } },
    },
    {
        what: 'unrelated bytes before the difference: each file decodes from its own start, neither inside an instruction',
        second: { 8: 0x05, 9: 0x90, 10: 0xB8, 12: 0x00 }, difference: [12, 13], from: 4,
        ruleStart: [11, 9], start: [11, 9],
        rows: [[9, null, 'nop'], [10, null, 'mov ax, 89h'], [11, 'mov bx, ax', null],
            [13, 'call far 1234h:0000h', 'call far 1234h:0000h'], [18, 'inc ax', 'inc ax']],
        marks: { 9: { differs: true }, 10: { differs: true }, 11: { differs: true } },
    },
    Object.assign({
        what: 'the start moved one byte on', startShift: 1,
        ruleStart: 0, start: 1, rows: [[1, 'mov bp, sp', 'mov bp, sp']].concat(CALL_MOVED_ROWS), marks: CALL_MOVED_MARKS,
    }, CALL_MOVED),
    Object.assign({
        what: 'the start moved two bytes on, into an instruction', startShift: 2,
        ruleStart: 0, start: 2, rows: [[2, 'in al, dx', 'in al, dx']].concat(CALL_MOVED_ROWS), marks: CALL_MOVED_MARKS,
    }, CALL_MOVED),
    Object.assign({
        what: 'the start moved back before the file\'s bytes stays at their first', startShift: -1,
        ruleStart: 0, start: 0, rows: FIRST_ROWS.concat(CALL_MOVED_ROWS), marks: CALL_MOVED_MARKS,
    }, CALL_MOVED),
];

// The whole line the case expects on one side of a row.
function expectedLine(row, side, marks, bytes) {
    const text = row[side === 'first' ? 1 : 2];
    if (text === null)
        return null;
    const rowMarks = marks[row[0]] || {};
    const mark = Object.assign({}, rowMarks, rowMarks[side]);
    const line = Disassembler.decode(bytes.subarray(row[0]), 0x100 + row[0], 1)[0];
    return {
        address: row[0],
        bytes: Array.from(bytes.subarray(row[0], row[0] + line.length)),
        text,
        differs: mark.differs === true,
        target: line.branch ? line.branch.target : null,
        targetMoved: mark.targetMoved || null,
        relocated: (mark.relocated || []).map(([start, length, kind]) => ({ start, length, kind })),
    };
}

function runCase(entry) {
    const first = changed(CODE, entry.first || {});
    const second = changed(CODE, entry.second);
    const from = entry.from || 0;
    const result = InstructionPair.pair({
        first: file(first, from),
        second: file(second, from),
        difference: { start: entry.difference[0], end: entry.difference[1] },
        startShift: entry.startShift,
    });
    const both = (start) => typeof start === 'number' ? [start, start] : start;
    const said = (starts) => starts.join(' and ');
    check(said(result.ruleStarts) === said(both(entry.ruleStart)) && said(result.starts) === said(both(entry.start)),
        entry.what + ': starts at ' + said(result.starts) + ' (the rule: ' + said(result.ruleStarts) + '), not ' +
        said(both(entry.start)) + ' (' + said(both(entry.ruleStart)) + ')');
    const firsts = ['first', 'second'].map((side) => (entry.rows.find((row) => row[side === 'first' ? 1 : 2] !== null) ||
        [null])[0]);
    check(said(result.shownFrom) === said(firsts), entry.what + ': the first lines shown are at ' +
        said(result.shownFrom) + ', not ' + said(firsts));
    check(result.rule === InstructionPair.START_RULE, entry.what + ': the rule\'s words');
    const marks = Object.assign({}, RELOCATED_MARKS, entry.marks);
    const expected = entry.rows.map((row) => ({
        address: row[0],
        first: expectedLine(row, 'first', marks, first),
        second: expectedLine(row, 'second', marks, second),
    }));
    check(JSON.stringify(result.rows) === JSON.stringify(expected),
        entry.what + ':\n  got      ' + JSON.stringify(result.rows) + '\n  expected ' + JSON.stringify(expected));
}

function throwsRange(body) {
    try {
        body();
    } catch (error) {
        return error.name === 'RangeError';  // of the scripts' own context
    }
    return false;
}

Disassembler.ready.then(() => {
    CASES.forEach(runCase);
    check(/^Decoding starts\b/.test(InstructionPair.START_RULE), 'the rule is one sentence the view can show');
    const bytes = changed(CODE, {});
    check(throwsRange(() => InstructionPair.pair({ first: file(bytes, 8), second: file(bytes, 0),
        difference: { start: 4, end: 5 } })), 'a difference before a file\'s bytes is a RangeError');
    finish((count) => CASES.length + ' pairs, ' + count + ' checks passed');
});
