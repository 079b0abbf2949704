// SPDX-License-Identifier: BSD-2-Clause
// The page's scripts under node, for every node test of tests/web/: the
// modules a test names, each run from the scripts that define it and the
// ones it uses, in one context in the page's order, as the page's
// <script src> elements run them. Where each script lies is said here
// alone (kScripts).
//
//   const { ProgramRules } = pageModules(['ProgramRules'], { site });
//   const { ReportView } = pageModules(['ReportView'], { globals: { TextDecoder } });
//
// site is the built site (build-web/site), for the modules that need its
// programs.js; without it the scripts are read from the tree's web/.
// globals are the names the context gives the scripts besides a
// browser's few that node has too (kBrowser), or a context the test made
// (vm.createContext) to run them in.
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

const kWeb = path.join(__dirname, '..', '..', 'web');
const kBrowser = { atob, TextDecoder, TextEncoder, WebAssembly };

// Each module: its scripts and the scripts before it that it uses, in the
// order web/index.html loads them, as paths under web/ and the site.
const kScripts = {
    DifferenceBlocks: ['lib/sorted-search.js', 'compare/difference-blocks.js'],
    Disassembler: ['programs.js', 'lib/base64.js', 'engine/wasm-module.js', 'engine/disassembler.js'],
    DravelinRunner: ['programs.js', 'engine/runner.js'],
    FileWindowFs: ['worker/file-window-fs.js'],
    InstructionPair: ['programs.js', 'lib/base64.js', 'engine/wasm-module.js', 'engine/disassembler.js',
        'compare/instruction-pair.js'],
    PastImage: ['lib/hex-text.js', 'lib/file-bytes.js', 'compare/past-image.js'],
    ProgramRules: ['programs.js', 'lib/base64.js', 'engine/wasm-module.js', 'engine/program-rules.js'],
    RelocatedWords: ['lib/hex-text.js', 'lib/sorted-search.js', 'compare/relocated-words.js'],
    ReportView: ['shell/report-view.js'],
};

function pageModules(names, { site = kWeb, globals = {} } = {}) {
    const unknown = names.filter((name) => !kScripts[name]);
    if (unknown.length > 0)
        throw new Error('tests/web/site_scripts.js lists no scripts of ' + unknown.join(', '));
    const context = vm.isContext(globals) ? globals : vm.createContext(Object.assign({}, kBrowser, globals));
    const scripts = [...new Set(names.flatMap((name) => kScripts[name]))];
    for (const script of scripts)
        vm.runInContext(fs.readFileSync(path.join(site, script), 'utf8'), context, { filename: script });
    // The scripts declare their modules with const, which a later script
    // sees but the global object does not hold.
    const modules = {};
    for (const name of names)
        modules[name] = vm.runInContext(name, context);
    return modules;
}

module.exports = { pageModules };
