// SPDX-License-Identifier: BSD-2-Clause
// The programs' own rules, for the page: where each file's compared bytes
// start, how many are compared and the origin of tresk's addresses; where
// each field of an MZ header lies and how vondle's report names it; the
// name vondle opens. All of it comes from the programs' C++ code, through
// the rules module of the WebAssembly build (web/rules/, carried in
// programs.js as DravelinRules), instantiated on the page
// (web/wasm-module.js); nothing of it is decoded again in JavaScript.
//
//   await ProgramRules.ready;
//   ProgramRules.compareLayout(firstHead, firstLength, secondHead, secondLength, optionWords)
//   ProgramRules.headerExtent(head, fileLength)
//   ProgramRules.headerLayout(head, fileLength)
//   ProgramRules.headerFields(head, fileLength)
//   ProgramRules.programName(typed)
//   ProgramRules.linearAddress(segment, offset)
//
// A head is a Uint8Array of the file's first bytes; a length a Number.
// A call given fewer of the file's bytes than its rule reads throws a
// RangeError. /work/briefs/rules-api.md has the whole interface.
/* global DravelinRules, WasmModule */
'use strict';

const ProgramRules = (() => {
    let rules = null;    // the module (WasmModule), once ready

    const ready = WasmModule.instantiate(DravelinRules.wasm, 'the rules module').then((module) => {
        rules = module;
    });

    // Runs body(take) with the module's memory to take (WasmModule).
    function withMemory(body) {
        if (!rules)
            throw new Error('ProgramRules is not ready: await ProgramRules.ready first');
        return rules.withMemory(body);
    }

    function tooFew(what) {
        return new RangeError(what + ': fewer of the file\'s first bytes were given than its rule reads');
    }

    // The layout of a tresk run: row k of its report holds first's byte at
    // first.start + k and second's at second.start + k, at address
    // origin + k (mod 2^32).
    function compareLayout(firstHead, firstLength, secondHead, secondLength, optionWords) {
        return withMemory((take) => {
            const first = rules.bytesIn(take, firstHead);
            const second = rules.bytesIn(take, secondHead);
            const words = take(4 * optionWords.length);
            const pointers = optionWords.map((word) => rules.stringIn(take, word));
            rules.words(words, pointers.length).set(pointers);
            const out = take(8 * 4);
            if (rules.exports.rulesCompareLayout(first, firstHead.length, firstLength, second, secondHead.length,
                secondLength, words, pointers.length, out) !== 0)
                throw tooFew('compareLayout');
            const w = rules.words(out, 8);
            return {
                runs: w[0] !== 0,
                origin: w[1],
                first: { isMz: w[2] !== 0, start: w[3], count: w[4] },
                second: { isMz: w[5] !== 0, start: w[6], count: w[7] },
            };
        });
    }

    // How many of the file's first bytes headerLayout needs: the fixed
    // part and the relocation table as far as vondle lists it, or the
    // whole file when it is shorter. Needs the first 28 at least.
    function headerExtent(head, fileLength) {
        const extent = withMemory((take) => rules.exports.rulesHeaderExtent(rules.bytesIn(take, head), head.length, fileLength));
        if (extent < 0)
            throw tooFew('headerExtent');
        return Math.min(extent, fileLength);
    }

    const LAYOUT_WORDS = 13;
    const FIELD_WORDS = 10;

    // A place the header points at: its segment and offset, the linear
    // address they make in the load image, and where that lies in the file.
    function place(segment, offset, imageOffset, fileOffset) {
        return { segment, offset, imageOffset, fileOffset };
    }

    // One field as the module gives it: a word of the header (key, the
    // record's name of it) or an entry of the relocation table (entry,
    // its number). label is the report's label, or what the bytes are
    // where no line of the report shows them.
    function fieldOf(w, fileLength) {
        const [label, pairLabel] = [rules.stringAt(w[4]), rules.stringAt(w[5])];
        const field = {
            offset: w[0],
            length: w[1],
            name: rules.stringAt(w[3]),
            label: label !== null ? label : rules.stringAt(w[3]),
            lines: [label, pairLabel].filter((line) => line !== null),
            pastEnd: w[0] + w[1] > fileLength,
        };
        if (w[7] === 0) {
            field.key = rules.stringAt(w[2]);
            field.value = w[6];
        } else {
            field.entry = w[7];
            field.segment = Math.floor(w[6] / 0x10000);
            field.offsetWord = w[6] % 0x10000;
            field.pointsAt = { imageOffset: w[8], fileOffset: w[9] };
        }
        return field;
    }

    // The header of one file as vondle reads it: head holds the file's
    // first headerExtent(head, fileLength) bytes.
    function headerLayout(head, fileLength) {
        return withMemory((take) => {
            const out = take(4 * LAYOUT_WORDS);
            if (rules.exports.rulesHeaderLayout(rules.bytesIn(take, head), head.length, fileLength, out) !== 0)
                throw tooFew('headerLayout');
            const w = Array.from(rules.words(out, LAYOUT_WORDS));
            const sizedLength = new Int32Array(rules.exports.memory.buffer, out, LAYOUT_WORDS)[3];
            const fields = [];
            for (let n = 0; n < w[11]; ++n)
                fields.push(fieldOf(rules.words(w[12] + 4 * FIELD_WORDS * n, FIELD_WORDS), fileLength));
            const header = {};
            for (const field of fields.filter((f) => f.key))
                header[field.key] = field.value;
            return {
                isMz: w[0] !== 0,
                fixedPartSize: w[1],
                headerSize: w[2],
                sizedLength,
                table: { offset: w[4], entries: w[5] },
                packed: w[6] !== 0,
                entryPoint: place(header.initialCs, header.initialIp, w[7], w[8]),
                stack: place(header.initialSs, header.initialSp, w[9], w[10]),
                header,
                fields,
            };
        });
    }

    function headerFields(head, fileLength) {
        return headerLayout(head, fileLength).fields;
    }

    // The name vondle opens for a name typed: the picked file is mounted
    // under it.
    function programName(typed) {
        return withMemory((take) => rules.stringAt(rules.exports.rulesProgramName(rules.stringIn(take, typed))));
    }

    // The linear address of SSSS:OOOO, as both programs compute it.
    function linearAddress(segment, offset) {
        return rules.exports.rulesLinearAddress(segment, offset) >>> 0;
    }

    return { ready, compareLayout, headerExtent, headerLayout, headerFields, programName, linearAddress };
})();
