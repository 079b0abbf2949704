// SPDX-License-Identifier: BSD-2-Clause
// The page's own WebAssembly modules, the rules (web/wasm/rules/, for
// web/engine/program-rules.js) and the disassembler (web/wasm/disassembler/, for
// web/engine/disassembler.js): programs.js carries each one's bytes in base64 and
// no script of em++'s comes with them, since the page may run no script
// made from text, so they are instantiated here, on the page itself.
//
//   const rules = WasmModule.load(DravelinRules.wasm, 'the rules module');
//   await rules.ready;
//   const module = rules.current();     (a throw before it is ready)
//   module.exports.someEntry(...);
//   module.withMemory((take) => module.exports.someEntry(module.bytesIn(take, bytes)));
//   module.stringAt(address), module.bytes(), module.words(address, count), module.view()
//   module.readRecord(layout, address)     a record, by its table of fields
/* global Base64 */
'use strict';

const WasmModule = (() => {
    // A module links parts of the C library that would write, seek and
    // exit; its entries never reach them, and an import that is called
    // anyway says so. Memory growth needs no word: each view is taken
    // afresh after a call.
    function importsOf(compiled, name) {
        const imports = {};
        for (const { module, name: imported } of WebAssembly.Module.imports(compiled)) {
            imports[module] = imports[module] || {};
            imports[module][imported] = () => {
                throw new Error(name + ' called ' + module + '.' + imported);
            };
        }
        if (imports.env && imports.env.emscripten_notify_memory_growth)
            imports.env.emscripten_notify_memory_growth = () => {};
        return imports;
    }

    // What the callers use of one instance: its exports, views of its
    // memory (taken at each use, since a call may grow the memory), and
    // calls given memory for their arguments, all given back afterwards.
    function helpersOf(exports, name) {
        const decoder = new TextDecoder();
        const encoder = new TextEncoder();
        const bytes = () => new Uint8Array(exports.memory.buffer);
        const words = (address, count) => new Uint32Array(exports.memory.buffer, address, count);
        const view = () => new DataView(exports.memory.buffer);

        // Runs body(take), where take(size) gives the address of that many
        // bytes of the module's memory.
        function withMemory(body) {
            const taken = [];
            const take = (size) => {
                const address = exports.malloc(Math.max(1, size));
                if (address === 0)
                    throw new RangeError(name + ' is out of memory');
                taken.push(address);
                return address;
            };
            try {
                return body(take);
            } finally {
                for (const address of taken)
                    exports.free(address);
            }
        }

        function bytesIn(take, data) {
            const address = take(data.length);
            bytes().set(data, address);
            return address;
        }

        function stringIn(take, text) {
            const encoded = encoder.encode(text);
            const address = take(encoded.length + 1);
            const memory = bytes();
            memory.set(encoded, address);
            memory[address + encoded.length] = 0;
            return address;
        }

        // The string at an address, up to its NUL or, in a field of a
        // record, up to the field's end; null for the address 0.
        function stringAt(address, size) {
            if (address === 0)
                return null;
            const memory = bytes();
            const field = memory.subarray(address, size === undefined ? memory.length : address + size);
            const end = field.indexOf(0);
            return decoder.decode(end < 0 ? field : field.subarray(0, end));
        }

        // The record at address, as an object of its layout's fields: the
        // module's C side lays each record out as its table says, held
        // there by static_asserts. A field is { name, offset, type } with
        // type one of 'u8', 'u32', 'i32', 'flag' (a word, true unless 0),
        // 'string' (the address of a NUL-ended string, or 0 for null),
        // 'text' (characters held in the record, size of them at most),
        // 'record' (another layout, in place) or 'records' (count of a
        // layout, one after the other).
        function readRecord(layout, address) {
            const memory = view();
            const record = {};
            for (const field of layout.fields) {
                const at = address + field.offset;
                const type = field.type;
                record[field.name] = type === 'u8' ? memory.getUint8(at) :
                    type === 'u32' ? memory.getUint32(at, true) :
                    type === 'i32' ? memory.getInt32(at, true) :
                    type === 'flag' ? memory.getUint32(at, true) !== 0 :
                    type === 'string' ? stringAt(memory.getUint32(at, true)) :
                    type === 'text' ? stringAt(at, field.size) :
                    type === 'record' ? readRecord(field.record, at) :
                    Array.from({ length: field.count }, (_, n) => readRecord(field.record, at + n * field.record.size));
            }
            return record;
        }

        return { exports, bytes, words, view, withMemory, bytesIn, stringIn, stringAt, readRecord };
    }

    // name says which module it is in its errors.
    async function instantiate(base64, name) {
        const compiled = await WebAssembly.compile(Base64.decode(base64));
        const instance = await WebAssembly.instantiate(compiled, importsOf(compiled, name));
        if (instance.exports._initialize)
            instance.exports._initialize();
        return helpersOf(instance.exports, name);
    }

    // The module from base64, loading: ready, a Promise of its loading;
    // current(), the module once it is loaded. A caller that has not
    // awaited ready is told so, with the module's name.
    function load(base64, name) {
        let loaded = null;
        const ready = instantiate(base64, name).then((module) => {
            loaded = module;
        });
        function current() {
            if (!loaded)
                throw new Error(name + ' is not ready: await its ready first');
            return loaded;
        }
        return { ready, current };
    }

    return { load };
})();
