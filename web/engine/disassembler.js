// SPDX-License-Identifier: BSD-2-Clause
// The page's disassembler: 16-bit real-mode code of the 8086 to the 386
// and their x87, decoded by Zydis (web/wasm/disassembler/decode.c, carried in
// programs.js as DravelinDisassembler) and written in Intel syntax, lower
// case, numbers in hexadecimal with a trailing h.
//
//   await Disassembler.ready;
//   Disassembler.decode(bytes, ip, maxCount)
//
// bytes is a Uint8Array of code, ip the instruction pointer of its first
// byte; decode gives up to maxCount instructions, in order:
//
//   { offset, length,        where its bytes lie in bytes
//     text, mnemonic,        'call 10Fh', 'call'; 'db 0FEh', 'db' for a
//     invalid,               byte that begins no instruction, or one the
//                            bytes end inside (a line of that byte alone)
//     branch,                null, or { target } for a relative jump or
//                            call: the IP it goes to
//     parts }                [{ start, length, kind }]: where its
//                            immediates, displacement and far pointer lie
//                            from its first byte, kind 'immediate',
//                            'displacement', 'pointerOffset' or
//                            'pointerSegment'
/* global DravelinDisassembler, WasmModule */
'use strict';

const Disassembler = (() => {
    const disassembler = WasmModule.load(DravelinDisassembler.wasm, 'the disassembler');
    const ready = disassembler.ready;

    // The records that disassemble() fills, field for field as decode.c
    // lays them out (its static_asserts hold the same offsets).
    const PART = {
        size: 4,
        fields: [
            { name: 'start', offset: 0, type: 'u8' },
            { name: 'length', offset: 1, type: 'u8' },
            { name: 'kind', offset: 2, type: 'u8' },
        ],
    };
    const LINE = {
        size: 148,
        fields: [
            { name: 'offset', offset: 0, type: 'u32' },
            { name: 'length', offset: 4, type: 'u32' },
            { name: 'target', offset: 8, type: 'u32' },
            { name: 'invalid', offset: 12, type: 'u8' },
            { name: 'branch', offset: 13, type: 'u8' },
            { name: 'partCount', offset: 14, type: 'u8' },
            { name: 'parts', offset: 16, type: 'records', record: PART, count: 3 },
            { name: 'mnemonic', offset: 28, type: 'text', size: 24 },
            { name: 'text', offset: 52, type: 'text', size: 96 },
        ],
    };
    // decode.c's PartKind, from 1.
    const PART_KINDS = ['immediate', 'displacement', 'pointerOffset', 'pointerSegment'];

    function lineOf(record) {
        return {
            offset: record.offset,
            length: record.length,
            text: record.text,
            mnemonic: record.mnemonic,
            invalid: record.invalid !== 0,
            branch: record.branch !== 0 ? { target: record.target } : null,
            parts: record.parts.slice(0, record.partCount).map((part) => ({
                start: part.start,
                length: part.length,
                kind: PART_KINDS[part.kind - 1],
            })),
        };
    }

    function decode(bytes, ip, maxCount) {
        const module = disassembler.current();
        return module.withMemory((take) => {
            const input = module.bytesIn(take, bytes);
            const lines = take(LINE.size * maxCount);
            const count = module.exports.disassemble(input, bytes.length, ip, lines, maxCount);
            return Array.from({ length: count }, (_, n) => lineOf(module.readRecord(LINE, lines + n * LINE.size)));
        });
    }

    return { ready, decode };
})();
