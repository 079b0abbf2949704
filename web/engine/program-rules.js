// SPDX-License-Identifier: BSD-2-Clause
// The programs' own rules, for the page: where each file's compared bytes
// start, how many are compared and the origin of tresk's addresses; where
// each field of an MZ header lies and how vondle's report names it; the
// name vondle opens; the linear address of a segment and an offset. All of
// it comes from the programs' C++ code, through the rules module of the
// WebAssembly build (web/wasm/rules/, carried in programs.js as DravelinRules),
// instantiated on the page by web/engine/wasm-module.js; nothing of it is decoded
// again in JavaScript.
//
//   await ProgramRules.ready;
//   ProgramRules.compareLayout(firstHead, firstLength, secondHead, secondLength, optionWords)
//   ProgramRules.headerExtent(head, fileLength)
//   ProgramRules.headerLayout(head, fileLength)
//   ProgramRules.programName(typed)
//   ProgramRules.linearAddress(segment, offset)
//
// A head is a Uint8Array of the file's first bytes; a length a Number.
// A call given fewer of the file's bytes than its rule reads throws a
// RangeError. The module answers in the records of web/wasm/rules/records.h,
// read here through the tables below.
/* global DravelinRules, WasmModule */
'use strict';

const ProgramRules = (() => {
    const rulesModule = WasmModule.load(DravelinRules.wasm, 'the rules module');
    const ready = rulesModule.ready;

    // The records the module fills, one table each, as web/wasm/rules/records.h
    // lays them out (its static_asserts hold the C++ to these offsets).
    const COMPARED_FILE = {
        size: 12,
        fields: [
            { name: 'isMz', offset: 0, type: 'flag' },
            { name: 'start', offset: 4, type: 'u32' },
            { name: 'count', offset: 8, type: 'u32' },
        ],
    };
    const COMPARE_LAYOUT = {
        size: 32,
        fields: [
            { name: 'runs', offset: 0, type: 'flag' },
            { name: 'origin', offset: 4, type: 'u32' },
            { name: 'first', offset: 8, type: 'record', record: COMPARED_FILE },
            { name: 'second', offset: 20, type: 'record', record: COMPARED_FILE },
        ],
    };
    const FIELD = {
        size: 40,
        fields: [
            { name: 'offset', offset: 0, type: 'u32' },
            { name: 'length', offset: 4, type: 'u32' },
            { name: 'key', offset: 8, type: 'string' },
            { name: 'name', offset: 12, type: 'string' },
            { name: 'label', offset: 16, type: 'string' },
            { name: 'pairLabel', offset: 20, type: 'string' },
            { name: 'value', offset: 24, type: 'u32' },
            { name: 'entry', offset: 28, type: 'u32' },
            { name: 'pointsAt', offset: 32, type: 'u32' },
            { name: 'pointsAtFile', offset: 36, type: 'u32' },
        ],
    };
    const HEADER_LAYOUT = {
        size: 52,
        fields: [
            { name: 'isMz', offset: 0, type: 'flag' },
            { name: 'fixedPartSize', offset: 4, type: 'u32' },
            { name: 'headerSize', offset: 8, type: 'u32' },
            { name: 'sizedLength', offset: 12, type: 'i32' },
            { name: 'tableOffset', offset: 16, type: 'u32' },
            { name: 'listedEntries', offset: 20, type: 'u32' },
            { name: 'packed', offset: 24, type: 'flag' },
            { name: 'entryPoint', offset: 28, type: 'u32' },
            { name: 'entryPointFile', offset: 32, type: 'u32' },
            { name: 'stack', offset: 36, type: 'u32' },
            { name: 'stackFile', offset: 40, type: 'u32' },
            { name: 'fieldCount', offset: 44, type: 'u32' },
            { name: 'fields', offset: 48, type: 'u32' },
        ],
    };

    // Runs body(take, rules) with the module's memory to take and the
    // module (WasmModule).
    function withMemory(body) {
        const rules = rulesModule.current();
        return rules.withMemory((take) => body(take, rules));
    }

    function tooFew(what) {
        return new RangeError(what + ': fewer of the file\'s first bytes were given than its rule reads');
    }

    // The layout of a tresk run: row k of its report holds first's byte at
    // first.start + k and second's at second.start + k, at address
    // origin + k (mod 2^32).
    function compareLayout(firstHead, firstLength, secondHead, secondLength, optionWords) {
        return withMemory((take, rules) => {
            const first = rules.bytesIn(take, firstHead);
            const second = rules.bytesIn(take, secondHead);
            const words = take(4 * optionWords.length);
            const pointers = optionWords.map((word) => rules.stringIn(take, word));
            rules.words(words, pointers.length).set(pointers);
            const out = take(COMPARE_LAYOUT.size);
            if (rules.exports.rulesCompareLayout(first, firstHead.length, firstLength, second, secondHead.length,
                secondLength, words, pointers.length, out) !== 0)
                throw tooFew('compareLayout');
            return rules.readRecord(COMPARE_LAYOUT, out);
        });
    }

    // How many of the file's first bytes headerLayout needs: the fixed
    // part and the relocation table as far as vondle lists it, or the
    // whole file when it is shorter. Needs the first 28 at least.
    function headerExtent(head, fileLength) {
        const extent = withMemory((take, rules) =>
            rules.exports.rulesHeaderExtent(rules.bytesIn(take, head), head.length, fileLength));
        if (extent < 0)
            throw tooFew('headerExtent');
        return Math.min(extent, fileLength);
    }

    // A place the header points at: its segment and offset, the linear
    // address they make in the load image, and where that lies in the file.
    function place(segment, offset, imageOffset, fileOffset) {
        return { segment, offset, imageOffset, fileOffset };
    }

    // One field as the module gives it: a word of the header (key, the
    // record's name of it) or an entry of the relocation table (entry,
    // its number). label is the report's label, or what the bytes are
    // where no line of the report shows them.
    function fieldOf(given, fileLength) {
        const field = {
            offset: given.offset,
            length: given.length,
            name: given.name,
            label: given.label !== null ? given.label : given.name,
            lines: [given.label, given.pairLabel].filter((line) => line !== null),
            pastEnd: given.offset + given.length > fileLength,
        };
        if (given.entry === 0) {
            field.key = given.key;
            field.value = given.value;
        } else {
            field.entry = given.entry;
            field.segment = Math.floor(given.value / 0x10000);
            field.offsetWord = given.value % 0x10000;
            field.pointsAt = { imageOffset: given.pointsAt, fileOffset: given.pointsAtFile };
        }
        return field;
    }

    // The header of one file as vondle reads it: head holds the file's
    // first headerExtent(head, fileLength) bytes.
    function headerLayout(head, fileLength) {
        return withMemory((take, rules) => {
            const out = take(HEADER_LAYOUT.size);
            if (rules.exports.rulesHeaderLayout(rules.bytesIn(take, head), head.length, fileLength, out) !== 0)
                throw tooFew('headerLayout');
            const layout = rules.readRecord(HEADER_LAYOUT, out);
            const fields = rules.readRecord({ fields: [{ name: 'all', offset: 0, type: 'records', record: FIELD,
                count: layout.fieldCount }] }, layout.fields).all.map((given) => fieldOf(given, fileLength));
            const header = {};
            for (const field of fields.filter((f) => f.key))
                header[field.key] = field.value;
            return {
                isMz: layout.isMz,
                fixedPartSize: layout.fixedPartSize,
                headerSize: layout.headerSize,
                sizedLength: layout.sizedLength,
                table: { offset: layout.tableOffset, entries: layout.listedEntries },
                packed: layout.packed,
                entryPoint: place(header.initialCs, header.initialIp, layout.entryPoint, layout.entryPointFile),
                stack: place(header.initialSs, header.initialSp, layout.stack, layout.stackFile),
                header,
                fields,
            };
        });
    }

    // The name vondle opens for a name typed: the picked file is mounted
    // under it.
    function programName(typed) {
        return withMemory((take, rules) => rules.stringAt(rules.exports.rulesProgramName(rules.stringIn(take, typed))));
    }

    // The linear address of SSSS:OOOO, as both programs compute it.
    function linearAddress(segment, offset) {
        return rulesModule.current().exports.rulesLinearAddress(segment, offset) >>> 0;
    }

    return { ready, compareLayout, headerExtent, headerLayout, programName, linearAddress };
})();
