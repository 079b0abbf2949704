// SPDX-License-Identifier: BSD-2-Clause
// Firefox for tests/web/browsers.py: starts firefox-esr through
// puppeteer-core (WebDriver BiDi; Debian has no geckodriver) and carries
// out one command per line of JSON on standard input, answering each with
// a line of JSON on standard output.
//
//   node firefox_bridge.js NODE_MODULES PROFILE_DIR DOWNLOADS
//
// A command is {"id": n, "op": "...", ...}; the answer {"id": n, "value": v}
// or {"id": n, "error": "..."}. Elements cross the pipe as
// {"element": k}, k a number this bridge keeps the element's handle under.
// The page's console lines, its uncaught errors and every request it
// makes are kept until "events" takes them.
// Element is the page's: the functions handed to evaluate() run there.
/* global Element */
'use strict';

const path = require('path');
const readline = require('readline');
const [modules, profile, downloads] = process.argv.slice(2);
const puppeteer = require(path.join(modules, 'puppeteer-core'));

const handles = new Map();
let nextHandle = 1;
const events = { console: [], requests: [] };

function keep(handle) {
    const key = nextHandle++;
    handles.set(key, handle);
    return { element: key };
}

function unwrap(value) {
    if (value && typeof value === 'object' && 'element' in value) {
        const handle = handles.get(value.element);
        if (!handle)
            throw new Error('no such element ' + value.element);
        return handle;
    }
    return Array.isArray(value) ? value.map(unwrap) : value;
}

// An element, a list of elements, or a value as JSON.
async function answerOf(handle) {
    const kind = await handle.evaluate((v) => v instanceof Element ? 'element'
        : Array.isArray(v) && v.length > 0 && v.every((e) => e instanceof Element) ? 'elements' : 'value');
    if (kind === 'element')
        return keep(handle.asElement());
    if (kind === 'elements') {
        const list = [];
        for (const [, item] of await handle.getProperties())
            list.push(keep(item.asElement()));
        return list;
    }
    const value = await handle.jsonValue();
    await handle.dispose();
    return value === undefined ? null : value;
}

// A function of the page from a script body that reads arguments, as
// WebDriver's Execute Script takes it; with a callback as its last
// argument for an asynchronous one.
function pageFunction(body, asynchronous) {
    if (!asynchronous)
        return (0, eval)('(function () {' + body + '\n})');
    return (0, eval)('(function () { const args = Array.from(arguments); return new Promise((done) => {' +
        ' (function () {' + body + '\n}).apply(null, args.concat([done])); }); })');
}

async function main() {
    const browser = await puppeteer.launch({
        browser: 'firefox',
        executablePath: '/usr/bin/firefox-esr',
        headless: true,
        userDataDir: profile,
        args: ['--width=1100', '--height=900'],
        extraPrefsFirefox: {
            'browser.download.folderList': 2,
            'browser.download.dir': downloads,
            'browser.download.useDownloadDir': true,
            'browser.download.always_ask_before_handling_new_types': false,
            'browser.download.start_downloads_in_tmp_dir': false,
            // No downloads panel after Save: it keeps the keys pressed
            // after it from the page.
            'browser.download.alwaysOpenPanel': false,
            // navigator.clipboard.readText without the paste prompt a
            // user would answer.
            'dom.events.testing.asyncClipboard': true,
        },
    });
    // A page of its own, brought to the front: keys reach the first tab
    // of a headless Firefox, but its buttons take no Enter until a click.
    const first = await browser.pages();
    const page = await browser.newPage();
    for (const other of first)
        await other.close();
    await page.bringToFront();
    await page.setViewport({ width: 1100, height: 900 });
    page.on('console', (line) => events.console.push({ level: line.type(), text: line.text() }));
    page.on('pageerror', (error) => events.console.push({ level: 'error', text: String(error && error.message || error) }));
    page.on('request', (request) => events.requests.push(request.url()));

    const ops = {
        version: async () => browser.version(),
        pid: async () => browser.process().pid,
        get: async ({ url }) => { handles.clear(); await page.goto(url); return null; },
        script: async ({ body, args, asynchronous }) =>
            answerOf(await page.evaluateHandle(pageFunction(body, asynchronous), ...unwrap(args))),
        click: async ({ element }) => unwrap(element).click(),
        type: async ({ element, text }) => unwrap(element).type(text),
        upload: async ({ element, file }) => unwrap(element).uploadFile(file),
        press: async ({ key }) => {
            const [modifier, name] = key.includes('+') ? key.split('+') : [null, key];
            if (modifier)
                await page.keyboard.down(modifier);
            await page.keyboard.press(name);
            if (modifier)
                await page.keyboard.up(modifier);
        },
        typeKeys: async ({ text }) => page.keyboard.type(text),
        box: async ({ element }) => unwrap(element).boundingBox(),
        mouse: async ({ x, y, click }) => {
            await page.mouse.move(x, y);
            if (click)
                await page.mouse.click(x, y);
            return null;
        },
        wheel: async ({ x, y, deltaY }) => {
            await page.mouse.move(x, y);
            await page.mouse.wheel({ deltaY });
            return null;
        },
        viewport: async ({ width, height, scale }) => page.setViewport({ width, height, deviceScaleFactor: scale }),
        screenshot: async ({ file }) => { await page.screenshot({ path: file }); return null; },
        events: async () => {
            const taken = { console: events.console.splice(0), requests: events.requests.splice(0) };
            return taken;
        },
        quit: async () => { await browser.close(); process.exit(0); },
    };

    const lines = readline.createInterface({ input: process.stdin })[Symbol.asyncIterator]();
    for (;;) {
        const { value: line, done } = await lines.next();
        if (done)
            break;
        const command = JSON.parse(line);
        let answer;
        try {
            const value = await ops[command.op](command);
            answer = { id: command.id, value: value === undefined ? null : value };
        } catch (error) {
            answer = { id: command.id, error: String(error && error.stack || error) };
        }
        process.stdout.write(JSON.stringify(answer) + '\n');
    }
    await browser.close();
}

main().catch((error) => {
    process.stderr.write('firefox bridge: ' + (error && error.stack || error) + '\n');
    process.exit(1);
});
