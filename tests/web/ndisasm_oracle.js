// SPDX-License-Identifier: BSD-2-Clause
// ndisasm -b16 (Debian's nasm) as the oracle of the page's disassembler:
// its lines for bytes from a start, and the comparison of a decoder's
// lines with them, boundary for boundary and mnemonic for mnemonic, but
// for the few differences stated here, each with its reason.
// tests/web/disassembler_test.js holds the disassembler to it under node,
// tests/web/shown_instructions_test.js the lines the page shows.
//
//   const oracle = ndisasmOracle(check);
//   oracle.compare(what, bytes, ours, oracle.ndisasmLines(file, skip, origin));
'use strict';

const childProcess = require('child_process');
const fs = require('fs');

function ndisasmOracle(check) {
    // ---- what the two decoders name differently ----------------------------

    // The condition codes: ndisasm names them by the flags tested (c, pe, g),
    // Zydis by the comparison (b, p, nle); the same tests, jumps and sets.
    const CONDITIONS = { c: 'b', nc: 'nb', na: 'be', a: 'nbe', pe: 'p', po: 'np', ng: 'le', g: 'nle' };
    // ndisasm's name, Zydis's, and why; each entry is a renaming, which the
    // comparison holds to: wherever it is used, both print the same operands.
    const NAMES = [
        ...Object.keys(CONDITIONS).map((flags) => ['j' + flags, 'j' + CONDITIONS[flags], 'condition code']),
        ...Object.keys(CONDITIONS).map((flags) => ['set' + flags, 'set' + CONDITIONS[flags], 'condition code']),
        ['xlatb', 'xlat', 'the same table look-up, its byte operand left unwritten by Zydis'],
        ['retf', 'ret', 'Zydis names the far return ret and writes it "ret far"'],
        ['retfd', 'ret', 'likewise with the 66h prefix'],
        ['wait', 'fwait', 'two names of 9Bh'],
        ['fneni', 'feni8087_nop', 'the 8087\'s, which the 287 and later run as no-ops, as Zydis names them'],
        ['fndisi', 'fdisi8087_nop', 'likewise'],
        ['fsetpm', 'fsetpm287_nop', 'the 287\'s, a no-op on the 387 and later'],
    ].map(([ndisasm, zydis, why]) => ({ ndisasm, zydis, why, used: 0 }));

    // ndisasm shows FWAIT (9Bh) and the x87 instruction after it as one line:
    // the waiting form an assembler writes as those two (fstsw for fwait
    // fnstsw), or "wait" and the next instruction. Zydis decodes the two
    // instructions the bytes are; ndisasm's line is split into them.
    const WAITING_FORMS = { fstsw: 'fnstsw', fstcw: 'fnstcw', fstenv: 'fnstenv', fsave: 'fnsave', finit: 'fninit',
        fclex: 'fnclex', feni: 'fneni', fdisi: 'fndisi' };

    // Bytes the two decoders read as different instructions, each with its
    // reason: the comparison passes over them, from the place where they
    // part to the next boundary that both decoders share. matches(bytes,
    // ours) is given the bytes from that place and our line there.
    const DECODED_DIFFERENTLY = [
        {
            what: 'instructions of protected mode alone: ARPL, and SLDT to VERW, LAR, LSL (63h, 0F 00, 0F 02, 0F 03)',
            why: 'they raise #UD in real mode, and Zydis, told real mode, decodes no instruction there; ndisasm does',
            matches: (bytes, ours) => ours.invalid && (bytes[0] === 0x63 || (bytes[0] === 0x0F && [0, 2, 3].includes(bytes[1]))),
        },
        {
            what: 'the x87 register forms DC D0 to DF',
            why: 'the 8087 to the 387 run them as FCOM and FCOMP, as Zydis decodes them; ndisasm has no instruction there',
            matches: (bytes) => bytes[0] === 0xDC && bytes[1] >= 0xD0 && bytes[1] <= 0xDF,
        },
        {
            what: 'SETcc (0F 90 to 0F 9F) with a reg field other than 0',
            why: 'the processor ignores the field and Zydis decodes the instruction; ndisasm knows the /0 form alone',
            matches: (bytes, ours) => bytes[0] === 0x0F && bytes[1] >= 0x90 && bytes[1] <= 0x9F &&
                (bytes[2] & 0x38) !== 0 && /^set/.test(ours.mnemonic),
        },
        {
            what: 'LOCK before an instruction that cannot be locked',
            why: 'the processor raises #UD, and Zydis takes the prefix for no instruction; ndisasm shows it with the instruction',
            matches: (bytes, ours) => bytes[0] === 0xF0 && ours.invalid,
        },
    ].map((entry) => Object.assign({ used: 0 }, entry));

    // ---- both decoders' lines ---------------------------------------------

    const PREFIXES = new Set(['rep', 'repe', 'repne', 'repz', 'repnz', 'lock', 'o16', 'o32', 'a16', 'a32',
        'cs', 'ds', 'es', 'ss', 'fs', 'gs']);

    // A line's text from its mnemonic on: the prefixes before it left out.
    function fromMnemonic(text) {
        const words = text.toLowerCase().split(' ');
        let n = 0;
        while (n < words.length - 1 && PREFIXES.has(words[n]))
            ++n;
        return words.slice(n);
    }

    // The operands of a line as both decoders mean them: numbers as values,
    // sizes and distances left out, no spaces.
    function operands(text) {
        return fromMnemonic(text).slice(1).join(' ')
            .replace(/\b0x([0-9a-f]+)\b/g, (_, digits) => String(parseInt(digits, 16)))
            .replace(/\b([0-9][0-9a-f]*)h\b/g, (_, digits) => String(parseInt(digits, 16)))
            .replace(/\b(ptr|byte|word|dword|qword|tword|tbyte|near|short|far|to)\b/g, '')
            .replace(/\s+/g, '');
    }

    // ndisasm's lines from offset `skip` of the file, the first byte at IP
    // origin: { offset (from the first byte), length, name, text }.
    function ndisasmLines(file, skip, origin) {
        const output = childProcess.execFileSync('ndisasm', ['-b16', '-o', String(origin), '-e', String(skip), file],
            { encoding: 'utf8', maxBuffer: 1 << 26 });
        const lines = [];
        for (const text of output.split('\n').filter((line) => line !== '')) {
            const more = /^ +-([0-9A-F]+)$/.exec(text);
            if (more) {
                lines[lines.length - 1].length += more[1].length / 2;
                continue;
            }
            const [, address, hex, instruction] = /^([0-9A-F]{8}) {2}([0-9A-F]+) +(.*)$/.exec(text);
            lines.push({ offset: parseInt(address, 16) - origin, length: hex.length / 2, text: instruction });
        }
        const bytes = fs.readFileSync(file);
        return [].concat(...lines.map((line) => splitWait(line, bytes[skip + line.offset])))
            .map((line) => Object.assign({ name: fromMnemonic(line.text)[0] }, line));
    }

    function splitWait(line, firstByte) {
        if (firstByte !== 0x9B || line.length === 1)
            return [line];
        const rest = line.text.startsWith('wait ') ? line.text.slice('wait '.length) : line.text;
        const [name, ...after] = fromMnemonic(rest);
        const noWait = line.text.startsWith('wait ') ? name : WAITING_FORMS[name];
        check(noWait !== undefined, 'ndisasm joined 9Bh to "' + line.text + '", a waiting form this test does not know');
        return [
            { offset: line.offset, length: 1, text: 'wait' },
            { offset: line.offset + 1, length: line.length - 1, text: [noWait].concat(after).join(' ') },
        ];
    }

    // ---- the comparison ----------------------------------------------------

    function shown(line) {
        return line ? (line.offset.toString(16) + ': ' + line.text) : '(none)';
    }

    // Where our line and ndisasm's, both at offset `at` and ending at `next`,
    // the next boundary both decoders share, part otherwise than NAMES and
    // DECODED_DIFFERENTLY allow: what to say of it, or null.
    function parting(bytes, at, next, our, their) {
        if (our.offset + our.length === next && their.offset + their.length === next) {
            if (our.mnemonic === their.name)
                return null;
            const renaming = NAMES.find((entry) => entry.ndisasm === their.name && entry.zydis === our.mnemonic);
            if (renaming) {
                ++renaming.used;
                return operands(our.text) === operands(their.text) ? null :
                    '"' + shown(our) + '" and "' + shown(their) + '" are named apart by NAMES, but their operands differ';
            }
        }
        const difference = DECODED_DIFFERENTLY.find((entry) => entry.matches(bytes.subarray(at), our));
        if (difference) {
            ++difference.used;
            return null;
        }
        return 'at ' + at.toString(16) + 'h, ours "' + shown(our) + '", ndisasm\'s "' + shown(their) + '"' +
            (our.length !== their.length ? ' (' + our.length + ' bytes against ' + their.length + ')' : '');
    }

    // Holds our lines to ndisasm's on the same bytes, from each boundary
    // both share to the next; says the first dozen partings. Returns how
    // many of our lines it compared.
    function compare(what, bytes, ours, theirs) {
        const oursAt = new Map(ours.map((line) => [line.offset, line]));
        const theirsAt = new Map(theirs.map((line) => [line.offset, line]));
        const shared = ours.map((line) => line.offset).filter((offset) => theirsAt.has(offset)).concat([bytes.length]);
        const partings = [];
        for (let n = 0; n + 1 < shared.length; ++n) {
            const said = parting(bytes, shared[n], shared[n + 1], oursAt.get(shared[n]), theirsAt.get(shared[n]));
            if (said !== null)
                partings.push(what + ': ' + said);
        }
        partings.slice(0, 12).forEach((said) => check(false, said));
        check(partings.length <= 12, what + ': ' + (partings.length - 12) + ' more places where the decoders part');
        const last = ours[ours.length - 1];
        check(last.offset + last.length === bytes.length, what + ': our lines do not cover the bytes');
        return ours.length;
    }

    return { NAMES, DECODED_DIFFERENTLY, fromMnemonic, ndisasmLines, compare };
}

module.exports = { ndisasmOracle };
