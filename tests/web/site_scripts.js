// SPDX-License-Identifier: BSD-2-Clause
// The page's scripts under node, each taken by its path in the site and
// run in one context as the page's <script src> elements run them, one
// after the other, and the modules a test names taken out of it. The
// root is the built site (build-web/site, which holds programs.js) or the
// page's sources (web/), where the same paths name the same scripts:
//
//   const { ProgramRules } = siteModules(site,
//       ['programs.js', 'lib/base64.js', 'engine/wasm-module.js', 'engine/program-rules.js'], ['ProgramRules']);
//   const { TreskReport } = siteModules(WEB, ['lib/tresk-report.js'], ['TreskReport']);
//
// The scripts see the platform the page gives them that node has too
// (atob, TextDecoder, TextEncoder, WebAssembly), or the globals a test
// gives instead: an object of them, or a context (vm.createContext) of
// its own.
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

// The page's sources, whose paths are the site's.
const WEB = path.join(__dirname, '..', '..', 'web');

function siteModules(root, scripts, names, globals = { atob, TextDecoder, TextEncoder, WebAssembly }) {
    const context = vm.isContext(globals) ? globals : vm.createContext(Object.assign({}, globals));
    for (const name of scripts)
        vm.runInContext(fs.readFileSync(path.join(root, name), 'utf8'), context, { filename: name });
    // A script's top-level const is the context's, as a page's is the
    // page's, though the global object does not hold it.
    const modules = {};
    for (const name of names)
        modules[name] = vm.runInContext(name, context);
    return modules;
}

module.exports = { WEB, siteModules };
