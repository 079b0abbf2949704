// SPDX-License-Identifier: BSD-2-Clause
// The programs' own rules, for the page: where each file's compared bytes
// start, how many are compared and the origin of tresk's addresses; where
// each field of an MZ header lies and how vondle's report names it; the
// name vondle opens. All of it comes from the programs' C++ code, through
// the rules module of the WebAssembly build (web/rules/, carried in
// programs.js as DravelinRules), instantiated here on the page; nothing
// of it is decoded again in JavaScript.
//
//   await ProgramRules.ready;
//   ProgramRules.compareLayout(firstHead, firstLength, secondHead, secondLength, optionWords)
//   ProgramRules.headerExtent(head, fileLength)
//   ProgramRules.headerLayout(head, fileLength)
//   ProgramRules.programName(typed)
//
// A head is a Uint8Array of the file's first bytes; a length a Number.
// A call given fewer of the file's bytes than its rule reads throws a
// RangeError. The module answers in the records of web/rules/records.h,
// read here through the tables below.
/* global DravelinRules */
'use strict';

const ProgramRules = (() => {
    let rules = null;    // the module's exports, once ready
    const decoder = new TextDecoder();
    const encoder = new TextEncoder();

    function decodeBase64(text) {
        const binary = atob(text);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i)
            bytes[i] = binary.charCodeAt(i);
        return bytes;
    }

    // The module links parts of the C library that would write, seek and
    // exit; the rules never reach them, and an import that is called
    // anyway says so. Memory growth needs no word: each view is taken
    // afresh after a call.
    function importsOf(compiled) {
        const imports = {};
        for (const { module, name } of WebAssembly.Module.imports(compiled)) {
            imports[module] = imports[module] || {};
            imports[module][name] = () => {
                throw new Error('the rules module called ' + module + '.' + name);
            };
        }
        if (imports.env && imports.env.emscripten_notify_memory_growth)
            imports.env.emscripten_notify_memory_growth = () => {};
        return imports;
    }

    const ready = (async () => {
        const compiled = await WebAssembly.compile(decodeBase64(DravelinRules.wasm));
        const instance = await WebAssembly.instantiate(compiled, importsOf(compiled));
        if (instance.exports._initialize)
            instance.exports._initialize();
        rules = instance.exports;
    })();

    function memoryBytes() {
        return new Uint8Array(rules.memory.buffer);
    }

    function wordsAt(address, count) {
        return new Uint32Array(rules.memory.buffer, address, count);
    }

    // The records the module fills, one table each, as web/rules/records.h
    // lays them out (its static_asserts hold the C++ to these offsets):
    // each field's name there, its byte offset and its type, a type being
    // one of READERS' or another record's table, held in place.
    const COMPARED_FILE = {
        size: 12,
        fields: [
            ['isMz', 0, 'flag'],
            ['start', 4, 'u32'],
            ['count', 8, 'u32'],
        ],
    };
    const COMPARE_LAYOUT = {
        size: 32,
        fields: [
            ['runs', 0, 'flag'],
            ['origin', 4, 'u32'],
            ['first', 8, COMPARED_FILE],
            ['second', 20, COMPARED_FILE],
        ],
    };
    const FIELD = {
        size: 40,
        fields: [
            ['offset', 0, 'u32'],
            ['length', 4, 'u32'],
            ['key', 8, 'text'],
            ['name', 12, 'text'],
            ['label', 16, 'text'],
            ['pairLabel', 20, 'text'],
            ['value', 24, 'u32'],
            ['entry', 28, 'u32'],
            ['pointsAt', 32, 'u32'],
            ['pointsAtFile', 36, 'u32'],
        ],
    };
    const HEADER_LAYOUT = {
        size: 52,
        fields: [
            ['isMz', 0, 'flag'],
            ['fixedPartSize', 4, 'u32'],
            ['headerSize', 8, 'u32'],
            ['sizedLength', 12, 'i32'],
            ['tableOffset', 16, 'u32'],
            ['listedEntries', 20, 'u32'],
            ['packed', 24, 'flag'],
            ['entryPoint', 28, 'u32'],
            ['entryPointFile', 32, 'u32'],
            ['stack', 36, 'u32'],
            ['stackFile', 40, 'u32'],
            ['fieldCount', 44, 'u32'],
            ['fields', 48, 'address'],
        ],
    };

    // Each type's reader, of the word at a place in the module's memory.
    const READERS = {
        u32: (view, at) => view.getUint32(at, true),
        i32: (view, at) => view.getInt32(at, true),
        flag: (view, at) => view.getUint32(at, true) !== 0,
        address: (view, at) => view.getUint32(at, true),
        text: (view, at) => stringAt(view.getUint32(at, true)),
    };

    // The record at `address` as an object of its table's fields.
    function readRecord(record, address) {
        const view = new DataView(rules.memory.buffer);
        const values = {};
        for (const [name, offset, type] of record.fields) {
            values[name] = typeof type === 'string' ? READERS[type](view, address + offset)
                : readRecord(type, address + offset);
        }
        return values;
    }

    function readRecords(record, address, count) {
        return Array.from({ length: count }, (_, n) => readRecord(record, address + record.size * n));
    }

    // Runs body(take), where take(size) gives the address of that many
    // bytes of the module's memory, all given back afterwards.
    function withMemory(body) {
        if (!rules)
            throw new Error('ProgramRules is not ready: await ProgramRules.ready first');
        const taken = [];
        const take = (size) => {
            const address = rules.malloc(Math.max(1, size));
            if (address === 0)
                throw new RangeError('the rules module is out of memory');
            taken.push(address);
            return address;
        };
        try {
            return body(take);
        } finally {
            for (const address of taken)
                rules.free(address);
        }
    }

    function bytesIn(take, bytes) {
        const address = take(bytes.length);
        memoryBytes().set(bytes, address);
        return address;
    }

    function stringIn(take, text) {
        const encoded = encoder.encode(text);
        const address = take(encoded.length + 1);
        const memory = memoryBytes();
        memory.set(encoded, address);
        memory[address + encoded.length] = 0;
        return address;
    }

    function stringAt(address) {
        if (address === 0)
            return null;
        const memory = memoryBytes();
        const end = memory.indexOf(0, address);
        return decoder.decode(memory.subarray(address, end));
    }

    function tooFew(what) {
        return new RangeError(what + ': fewer of the file\'s first bytes were given than its rule reads');
    }

    // The layout of a tresk run: row k of its report holds first's byte at
    // first.start + k and second's at second.start + k, at address
    // origin + k (mod 2^32).
    function compareLayout(firstHead, firstLength, secondHead, secondLength, optionWords) {
        return withMemory((take) => {
            const first = bytesIn(take, firstHead);
            const second = bytesIn(take, secondHead);
            const words = take(4 * optionWords.length);
            const pointers = optionWords.map((word) => stringIn(take, word));
            wordsAt(words, pointers.length).set(pointers);
            const out = take(COMPARE_LAYOUT.size);
            if (rules.rulesCompareLayout(first, firstHead.length, firstLength, second, secondHead.length,
                secondLength, words, pointers.length, out) !== 0)
                throw tooFew('compareLayout');
            return readRecord(COMPARE_LAYOUT, out);
        });
    }

    // How many of the file's first bytes headerLayout needs: the fixed
    // part and the relocation table as far as vondle lists it, or the
    // whole file when it is shorter. Needs the first 28 at least.
    function headerExtent(head, fileLength) {
        const extent = withMemory((take) => rules.rulesHeaderExtent(bytesIn(take, head), head.length, fileLength));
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
        return withMemory((take) => {
            const out = take(HEADER_LAYOUT.size);
            if (rules.rulesHeaderLayout(bytesIn(take, head), head.length, fileLength, out) !== 0)
                throw tooFew('headerLayout');
            const layout = readRecord(HEADER_LAYOUT, out);
            const fields = readRecords(FIELD, layout.fields, layout.fieldCount)
                .map((given) => fieldOf(given, fileLength));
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
        return withMemory((take) => stringAt(rules.rulesProgramName(stringIn(take, typed))));
    }

    return { ready, compareLayout, headerExtent, headerLayout, programName };
})();
