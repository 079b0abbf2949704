// SPDX-License-Identifier: BSD-2-Clause
// The order of the page's scripts, read from the built site as a browser
// loads it: the <script src> list of index.html, each script run after
// those before it. Every name a script's /* global */ comment lists is
// defined at the top level (const, let, function, class) by a script
// loaded before it, no name is defined by two scripts, and every script of
// the site is loaded. The page's scripts share nothing but these names,
// so a script moved before one it uses, or a module written twice, fails
// here before any browser runs the page.
//
//   node tests/web/script_order_test.js SITE
'use strict';

const fs = require('fs');
const path = require('path');
const { checks } = require('./checks.js');

const site = path.resolve(process.argv[2]);
const { check, finish } = checks('script order');

// The scripts are written with four-space indents (eslint.config.js), so
// a declaration or a comment at the start of a line is one of the
// script's top level (programs.js holds the worker's script as a string
// of one line).
const TOP_LEVEL = /^(?:const|let|var|(?:async\s+)?function\*?|class)\s+([A-Za-z_$][\w$]*)/gm;
const GLOBALS = /^\/\*\s*global\s+([^*]*)\*\//gm;

function sourcesIn(page) {
    const html = fs.readFileSync(path.join(site, page), 'utf8');
    return Array.from(html.matchAll(/<script\b[^>]*\bsrc="([^"]*)"/g), (match) => match[1]);
}

function namesUsed(source) {
    const names = [];
    for (const [, list] of source.matchAll(GLOBALS))
        names.push(...list.split(',').map((name) => name.trim()).filter(Boolean));
    return names;
}

function scriptsOf(folder) {
    return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
        const at = path.join(folder, entry.name);
        return entry.isDirectory() ? scriptsOf(at) : entry.name.endsWith('.js') ? [at] : [];
    });
}

const loaded = sourcesIn('index.html');
const definedBy = new Map();    // name: the script that defines it
let names = 0;
for (const script of loaded) {
    const file = path.join(site, script);
    if (!check(fs.existsSync(file), 'index.html loads ' + script + ', which the site lacks'))
        continue;
    const source = fs.readFileSync(file, 'utf8');
    for (const name of namesUsed(source)) {
        ++names;
        check(definedBy.has(name), script + ' uses ' + name + ', which no script loaded before it defines');
    }
    for (const [, name] of source.matchAll(TOP_LEVEL)) {
        check(!definedBy.has(name), name + ' is defined by both ' + definedBy.get(name) + ' and ' + script);
        if (!definedBy.has(name))
            definedBy.set(name, script);
    }
}
for (const file of scriptsOf(site)) {
    const script = path.relative(site, file).split(path.sep).join('/');
    check(loaded.includes(script), script + ' is in the site, and index.html does not load it');
}
finish(() => loaded.length + ' scripts in order, ' + names + ' names each used after the one script that ' +
    'defines it');
