// SPDX-License-Identifier: BSD-2-Clause
// The page's rules (web/engine/program-rules.js over the site's rules module)
// against the native programs on files made here: for each pair, the rows
// that tresk prints are the rows that the layout's bytes give, compared
// here the way tresk's report is defined (a row wherever the difference
// changes, at origin + index); for each header, every field where
// vondle's report shows it, each entry's line and place as the listing
// gives them; and the name vondle opens, by vondle opening it.
//
//   node tests/web/program_rules_test.js SITE NATIVE_TREE
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { checks } = require('./checks.js');
const { pageModules } = require('./site_scripts.js');

const [site, native] = process.argv.slice(2).map((p) => path.resolve(p));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'program-rules-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

const { check, finish } = checks('program rules');

const rules = pageModules(['ProgramRules'], { site }).ProgramRules;

// ---- fixtures ---------------------------------------------------------

// The fourteen words of a header, in file order, as the tests name them.
const WORDS = ['signature', 'lastPageBytes', 'pageCount', 'relocationCount', 'headerParagraphs',
    'minExtraParagraphs', 'maxExtraParagraphs', 'initialSs', 'initialSp', 'checksum', 'initialIp',
    'initialCs', 'relocationTableOffset', 'overlayNumber'];

function header(fields) {
    const values = Object.assign({ signature: 0x5A4D, pageCount: 1, headerParagraphs: 2, maxExtraParagraphs: 0xFFFF,
        relocationTableOffset: 0x1C }, fields);
    const bytes = Buffer.alloc(28);
    WORDS.forEach((name, n) => bytes.writeUInt16LE(values[name] || 0, 2 * n));
    return bytes;
}

function pattern(length, step) {
    return Buffer.from(Array.from({ length }, (_, i) => (i * step + 3) % 256));
}

function changed(bytes, changes) {
    const copy = Buffer.from(bytes);
    for (const [at, delta] of changes)
        copy[at] = (copy[at] + delta + 256) % 256;
    return copy;
}

function words(bytes) {
    const buffer = Buffer.alloc(2 * bytes.length);
    bytes.forEach((word, n) => buffer.writeUInt16LE(word, 2 * n));
    return buffer;
}

function write(name, bytes) {
    const file = path.join(work, name);
    fs.writeFileSync(file, bytes);
    return file;
}

// The word a program reads at an offset: a byte past the end counts FFh.
function wordAt(bytes, offset) {
    const byte = (at) => (at < bytes.length ? bytes[at] : 0xFF);
    return byte(offset) + 256 * byte(offset + 1);
}

function run(program, args, cwd) {
    const done = childProcess.spawnSync(path.join(native, program), args, { cwd: cwd || work });
    return { output: done.stdout.toString('latin1'), status: done.status };
}

// Whether the report's line shows a word of this value: as four hex
// digits, as a signed number, or as half of SSSS:OOOO. The size of the
// header is shown in bytes, and the page count's line gives the file's
// own length.
function shows(label, text, value) {
    const hex4 = (v) => v.toString(16).toUpperCase().padStart(4, '0');
    if (label === 'Program size')
        return true;
    if (label === 'Size of header')
        return text === hex4(16 * value % 0x10000) + 'h';
    if (text.includes(':'))
        return text.split(' - ')[0].split(':').includes(hex4(value));
    return text === hex4(value) + 'h' || text === String(value >= 0x8000 ? value - 0x10000 : value);
}

function main() {
    // ---- tresk --------------------------------------------------------------

    const body = pattern(3000, 7);
    const exe = (paragraphs, image) => Buffer.concat([header({ headerParagraphs: paragraphs }),
        Buffer.alloc(16 * paragraphs - 28), image]);
    const pairs = [
        ['no header', body, changed(body, [[5, 1], [6, 1], [900, -40], [2999, -3]]), []],
        ['no header, -H', body, changed(body, [[5, 1], [900, 2]]), ['-H20']],
        ['-h and -H: the leftmost value stands', body, changed(body, [[5, 1]]), ['-h7', '-H20']],
        ['-H that gives no value', body, changed(body, [[5, 1]]), ['-Hzz']],
        ['-H-1 gives none', body, changed(body, [[5, 1]]), ['-H-1']],
        ['-H past 2^31', body, changed(body, [[5, 1], [2000, 9]]), ['-H-100']],
        ['headers of different sizes', exe(2, body), exe(4, changed(body, [[0, 1], [1000, 5]])), []],
        ['headers of different sizes, -H', exe(4, body), exe(2, changed(body, [[3, 1]])), ['-H100']],
        ['MZ against no header', exe(3, body), changed(body, [[10, 1]]), []],
        ['no header against MZ', changed(body, [[10, 1]]), exe(3, body), []],
        ['a longer second file', body, Buffer.concat([changed(body, [[40, 1]]), Buffer.from('tail')]), []],
        ['a longer first file', Buffer.concat([body, Buffer.from('tail')]), changed(body, [[40, 1]]), []],
        ['a header longer than its file', Buffer.concat([header({ headerParagraphs: 0x100 }), body.subarray(0, 100)]),
            body, []],
        ['"MZ" alone', Buffer.from('MZ'), body, []],
        ['its header size cut by the end', Buffer.from('MZ\x01\x02\x03\x04\x05\x06\x07', 'latin1'), body, []],
        ['empty files', Buffer.alloc(0), Buffer.alloc(0), []],
        ['an invalid option', body, changed(body, [[5, 1]]), ['-X']],
        ['an invalid fourth argument', body, changed(body, [[5, 1]]), ['-H10', '-X']],
        ['a word that is no option', body, changed(body, [[5, 1]]), ['H10']],
        ['three words', body, changed(body, [[5, 1]]), ['-H1', '-H2', '-H3']],
    ];

    const ROW = /^ *([0-9A-F]+)h {4}([0-9A-F]{2})h {4}([0-9A-F]{2})h$/;

    function treskRows(output) {
        return output.split('\n').filter((line) => ROW.test(line)).map((line) => {
            const [, address, b1, b2] = ROW.exec(line);
            return [parseInt(address, 16), parseInt(b1, 16), parseInt(b2, 16)];
        });
    }

    // The report the layout gives: the bytes from each file's start, a row
    // wherever the difference changes, and the closing line of the shorter.
    function rowsOfLayout(layout, a, b) {
        const rows = [];
        let last = 0;
        for (let k = 0; k < Math.min(layout.first.count, layout.second.count); ++k) {
            const b1 = a[layout.first.start + k];
            const b2 = b[layout.second.start + k];
            if (b1 !== b2 && b2 - b1 !== last) {
                rows.push([(layout.origin + k) % 2 ** 32, b1, b2]);
                last = b2 - b1;
            }
        }
        return rows;
    }

    function closingLine(layout) {
        if (layout.first.count > layout.second.count)
            return 'File2 shorter than File1';
        return layout.second.count > layout.first.count ? 'File1 shorter than File2' : null;
    }

    const startsWithMz = (bytes) => bytes[0] === 0x4D && bytes[1] === 0x5A;

    for (const [what, a, b, options] of pairs) {
        write('a', a);
        write('b', b);
        const { output, status } = run('tresk', ['a', 'b', ...options]);
        const layout = rules.compareLayout(a.subarray(0, 32), a.length, b.subarray(0, 32), b.length, options);
        check(layout.first.isMz === startsWithMz(a) && layout.second.isMz === startsWithMz(b),
            what + ': isMz ' + layout.first.isMz + ', ' + layout.second.isMz);
        const ran = !output.includes('COMMAND LINE:');
        if (!check(layout.runs === ran, what + ': runs is ' + layout.runs + ', tresk ' + (ran ? 'ran' : 'did not run')) ||
            !ran)
            continue;
        check(status === 0, what + ': tresk\'s status ' + status);
        const expected = JSON.stringify(rowsOfLayout(layout, a, b));
        const printed = JSON.stringify(treskRows(output));
        check(expected === printed, what + ': the layout ' + JSON.stringify(layout) + ' gives rows ' + expected +
            ', tresk printed ' + printed);
        const closing = closingLine(layout);
        check(closing === null ? !output.includes('shorter than') : output.endsWith(closing + '\n'),
            what + ': the closing line ' + closing);
    }

    // The first 32 bytes are enough whatever the file's length; fewer than
    // the file has, and the rule cannot be read.
    {
        const big = exe(8, body);
        const layout = rules.compareLayout(big.subarray(0, 32), 2 ** 32 - 1, body.subarray(0, 32), body.length, []);
        check(layout.runs && layout.first.start === 128 && layout.first.count === 2 ** 32 - 1 - 128,
            'a file of 4 GiB less a byte is compared from its header: ' + JSON.stringify(layout));
        const tooLarge = rules.compareLayout(big.subarray(0, 32), 2 ** 32, body.subarray(0, 32), body.length, []);
        check(!tooLarge.runs, 'a file of 4 GiB ends the run');
        let refused = null;
        try {
            rules.compareLayout(big.subarray(0, 9), big.length, body.subarray(0, 32), body.length, []);
        } catch (error) {
            refused = error;
        }
        check(refused !== null && refused.name === 'RangeError', 'nine bytes of a longer MZ file are refused: ' + refused);
    }

    // A file of 4 GiB, sparse, against tresk itself.
    {
        const sparse = path.join(work, 'huge');
        fs.writeFileSync(sparse, exe(2, body).subarray(0, 64));
        fs.truncateSync(sparse, 2 ** 32);
        write('b', body);
        const { output } = run('tresk', ['huge', 'b']);
        const head = Buffer.alloc(32);
        const fd = fs.openSync(sparse, 'r');
        fs.readSync(fd, head, 0, 32, 0);
        fs.closeSync(fd);
        check(output.includes('File too large: huge') &&
            !rules.compareLayout(head, 2 ** 32, body.subarray(0, 32), body.length, []).runs, 'a file of 4 GiB as tresk sees it');
        fs.rmSync(sparse);
    }

    // ---- vondle ---------------------------------------------------------------

    const sample = (name) => fs.readFileSync(path.join(__dirname, '..', '..', 'samples', name));
    const headers = [
        ['PROG.EXE', sample('PROG.EXE')],
        ['PROG2.EXE', sample('PROG2.EXE')],
        ['entries after the fixed part', Buffer.concat([header({ relocationCount: 3, relocationTableOffset: 0x1E,
            headerParagraphs: 4, initialCs: 1, initialIp: 2, initialSs: 3, initialSp: 4 }), Buffer.alloc(2),
        words([1, 0, 0x10, 1, 0x20, 0xFFFF]), pattern(800, 5)])],
        ['no relocations, packed', Buffer.concat([header({ initialCs: 0x10, initialIp: 4, pageCount: 2 }), pattern(600, 3)])],
        ['a table past the end', Buffer.concat([header({ relocationCount: 5, relocationTableOffset: 0x20 }), Buffer.alloc(4),
            words([7, 8, 9])])],
        ['a table far past the end', Buffer.concat([header({ relocationCount: 0x7FFF }), pattern(72, 3)])],
        ['a negative count', Buffer.concat([header({ relocationCount: 0x8000 }), Buffer.alloc(40)])],
        ['a header longer than the file', Buffer.concat([header({ headerParagraphs: 0x40 }), pattern(100, 3)])],
        ['a short file', Buffer.from('MZ\x01\x02\x03\x04\x05\x06\x07', 'latin1')],
        ['a table overlapping the fixed part', Buffer.concat([header({ relocationCount: 2, relocationTableOffset: 4 }),
            pattern(40, 3)])],
    ];

    // The report's lines: label and value, and the listing's lines.
    function reportLines(output) {
        const lines = new Map();
        for (const line of output.split('\n')) {
            const match = /^(\S.*?) +=( .*)$/.exec(line);
            if (match)
                lines.set(match[1], match[2].trim());
        }
        const listing = output.split('\n').filter((line) => /^\t+\d/.test(line)).map((line) => line.trim());
        return { lines, listing };
    }

    for (const [what, bytes] of headers) {
        write('PROG.EXE', bytes);
        const { output, status } = run('vondle', ['prog']);
        check(status === 0, what + ': vondle\'s status ' + status);
        const { lines, listing } = reportLines(output);
        const extent = rules.headerExtent(bytes.subarray(0, 28), bytes.length);
        const layout = rules.headerLayout(bytes.subarray(0, extent), bytes.length);
        const fields = layout.fields;

        // Each word where the record says, and its value as read here; each
        // of its lines one of the report's, and each line of the report's
        // body (but the name and the file's length) some word's.
        WORDS.forEach((name, n) => {
            const field = fields.find((f) => f.key === name);
            if (!check(field, what + ': no field ' + name))
                return;
            const placed = field.offset === 2 * n && field.length === 2 && field.value === wordAt(bytes, 2 * n) &&
                field.pastEnd === 2 * n + 2 > bytes.length;
            check(placed, what + ': ' + name + ' ' + JSON.stringify(field));
            for (const line of field.lines) {
                check(lines.has(line) && shows(line, lines.get(line), field.value),
                    what + ': ' + name + ' (' + field.value + ') is not what the report\'s line "' + line + '" shows: ' +
                    lines.get(line));
            }
            check(field.label === (field.lines[0] || field.name), what + ': ' + name + '\'s label ' + field.label);
        });
        for (const label of lines.keys())
            check(label === 'Program' || fields.some((f) => f.lines.includes(label)), what + ': no field shows "' + label + '"');
        const value = (label) => lines.get(label);
        check(layout.header.initialCs.toString(16).toUpperCase().padStart(4, '0') + 'h' === value('Code Segment'),
            what + ': the layout\'s CS against the report');

        // The entries: one for each line of the listing, labelled by it, at
        // the table's offset on, pointing where the line says; and the entry
        // point and stack where CS:IP and SS:SP say.
        const entries = fields.filter((f) => f.entry);
        check(JSON.stringify(entries.map((f) => f.label)) === JSON.stringify(listing),
            what + ': the entries\' labels ' + JSON.stringify(entries.map((f) => f.label).slice(0, 4)) +
            ', the listing ' + JSON.stringify(listing.slice(0, 4)));
        const table = parseInt(value('First Relocation Address'), 16);
        const size = 16 * wordAt(bytes, 8);
        const linear = (text) => parseInt(text.split(' - ')[1], 16);
        entries.forEach((f, n) => {
            const at = table + 4 * n;
            const segment = wordAt(bytes, at + 2);
            const offset = wordAt(bytes, at);
            const placed = f.offset === at && f.length === 4 && f.pastEnd === at + 4 > bytes.length &&
                f.segment === segment && f.offsetWord === offset && f.pointsAt.imageOffset === linear(f.label) &&
                f.pointsAt.fileOffset === size + linear(f.label);
            check(placed, what + ': entry ' + (n + 1) + ' ' + JSON.stringify(f));
        });
        const pointed = layout.entryPoint.imageOffset === linear(value('CS:IP')) &&
            layout.entryPoint.fileOffset === size + linear(value('CS:IP')) &&
            layout.stack.imageOffset === linear(value('SS:SP')) && layout.stack.fileOffset === size + linear(value('SS:SP'));
        check(pointed, what + ': the entry point and stack against CS:IP and SS:SP');
        check(layout.packed === output.includes('WARNING:  File is Packed!'), what + ': the packed warning');
        // The header's own sizes and places: the size of header the report
        // shows (cut to 16 bits), the length its pages give, the table
        // where the report says and as long as its listing.
        const lastPage = wordAt(bytes, 2);
        const sized = 512 * wordAt(bytes, 4) - (lastPage === 0 ? 0 : 512 - lastPage);
        const sizes = layout.isMz && layout.fixedPartSize === 2 * WORDS.length && layout.headerSize === size &&
            layout.headerSize % 0x10000 === parseInt(value('Size of header'), 16) && layout.sizedLength === sized &&
            layout.table.offset === table && layout.table.entries === listing.length;
        check(sizes, what + ': the layout\'s header ' + JSON.stringify(Object.assign({}, layout, { fields: undefined })));
        check(extent === Math.min(bytes.length, Math.max(28, table + 4 * entries.length)), what + ': the extent ' + extent);
    }

    // A file that is no MZ executable, as vondle and the layout see it.
    {
        const bytes = changed(header({}), [[0, 1]]);
        write('PROG.EXE', bytes);
        const { output, status } = run('vondle', ['prog']);
        const layout = rules.headerLayout(bytes, bytes.length);
        check(status === 1 && output.includes('File: prog - not .EXE') && !layout.isMz,
            '"NZ" is no MZ header: vondle\'s status ' + status + ', isMz ' + layout.isMz);
    }

    // The name vondle opens: a file placed under that name is the one the
    // report is about.
    for (const typed of ['prog.exe', 'Prög %s.exe', 'a.b.c', 'noext', '.prog', 'ünï.Com', 'MiXeD']) {
        const folder = fs.mkdtempSync(path.join(work, 'name-'));
        const name = rules.programName(typed);
        fs.writeFileSync(path.join(folder, name), sample('PROG.EXE'));
        const { output, status } = run('vondle', [typed], folder);
        check(status === 0 && reportLines(output).lines.get('Program') === Buffer.from(name).toString('latin1'),
            'the name vondle opens for ' + JSON.stringify(typed) + ': ' + JSON.stringify(name));
    }
}

rules.ready.then(() => {
    main();
    finish((count) => count + ' checks passed');
});
