// SPDX-License-Identifier: BSD-2-Clause
// The built site's scripts under node, run in one context as the page's
// <script src> elements run them, programs.js first, and the modules
// a test names taken out of it:
//
//   const { ProgramRules } = siteModules(site, ['wasm-module.js', 'program-rules.js'], ['ProgramRules']);
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

function siteModules(site, scripts, names) {
    const context = vm.createContext({ atob, TextDecoder, TextEncoder, WebAssembly });
    const sources = ['programs.js'].concat(scripts).map((name) => fs.readFileSync(path.join(site, name), 'utf8'));
    const exported = names.map((name) => 'this.' + name + ' = ' + name + ';');
    vm.runInContext(sources.concat(exported).join('\n'), context);
    const modules = {};
    for (const name of names)
        modules[name] = context[name];
    return modules;
}

module.exports = { siteModules };
