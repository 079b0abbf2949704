// SPDX-License-Identifier: BSD-2-Clause
// Firefox for run.py, which speaks to it in lines of JSON on this
// script's standard input and output: puppeteer-core drives
// /usr/bin/firefox-esr over WebDriver BiDi (Debian has no geckodriver).
// puppeteer-core is found through NODE_PATH.
//   { "goto": url }                      -> { "ok": true }
//   { "upload": id, "path": path }       -> { "ok": true }
//   { "call": name, "args": [...] }      -> { "value": what window[name](...args) resolves to }
// The first line out is { "version", "pid" } once the browser is up; any
// failure is { "error": text }.
'use strict';
const readline = require('readline');
const puppeteer = require('puppeteer-core');

async function main() {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
    protocolTimeout: 900000
  });
  const page = await browser.newPage();
  page.setDefaultTimeout(900000);
  const say = (message) => process.stdout.write(JSON.stringify(message) + '\n');
  say({ version: await browser.version(), pid: browser.process().pid });
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    const request = JSON.parse(line);
    try {
      if (request.goto !== undefined) {
        await page.goto(request.goto);
        say({ ok: true });
      } else if (request.upload !== undefined) {
        const input = await page.$('#' + request.upload);
        await input.uploadFile(request.path);
        say({ ok: true });
      } else {
        const value = await page.evaluate((name, args) => window[name].apply(null, args),
          request.call, request.args);
        say({ value: value });
      }
    } catch (error) {
      say({ error: String(error && error.stack || error) });
    }
  }
  await browser.close();
}

main().catch((error) => {
  process.stdout.write(JSON.stringify({ error: String(error && error.stack || error) }) + '\n');
  process.exit(1);
});
