// SPDX-License-Identifier: BSD-2-Clause
// Both files' instructions at a difference, side by side, as the
// disassembler (web/engine/disassembler.js) decodes them: where decoding starts,
// by one rule (START_RULE), and the lines from there to a few
// instructions past the difference's end, each marked for what sets it
// apart from the other file's line at the same place.
//
//   await Disassembler.ready;
//   InstructionPair.pair({ first, second, difference, startShift })
//
// first, second: each file, as
//   { bytes,      a Uint8Array of its bytes around the difference: from
//                 16 bytes before it or more, to 64 after its end or the
//                 file's end (decoding ends where the bytes do)
//     start,      the compared offset of bytes[0]; the files line up on
//                 compared offsets, as tresk compares them
//     ip,         ip(offset): the instruction pointer at a compared offset
//     relocated } relocated(offset): whether the byte at a compared
//                 offset is one of a relocated word's
// difference: { start, end }, the compared offsets of its first byte and
//   of the byte after its last
// startShift: how many bytes later (or, below 0, earlier) than the rule
//   says decoding starts; 0 if left out
//
// gives { starts, ruleStarts, rule, rows, shownFrom }: the compared
// offset each file's decoding started at and the one the rule chose for
// it ([first's, second's], one offset twice where the files agree), the
// rule's words, up to MAX_ROWS rows { address, first, second }, one for
// each compared offset where either file has an instruction, and the
// address of each side's first line shown (null for a side with none).
// Each side of a row is null or
//
//   { address, bytes, text,  its compared offset, bytes (numbers) and text
//     differs,               its bytes or text are not the other side's,
//                            or the other side has no line there
//     target,                null, or the IP a relative jump or call
//                            goes to
//     targetMoved,           null, or { first, second }: both lines are
//                            one relative jump or call whose bytes differ
//                            only in where it goes, and both targets (IPs)
//     relocated }            the parts ({ start, length, kind }, as
//                            Disassembler.decode gives them) that lie on
//                            a relocated word
/* global Disassembler */
'use strict';

const InstructionPair = (() => {
    const LOOK_BACK = 16;
    const MAX_ROWS = 8;
    const ROWS_PAST_END = 2;
    // Rows before a difference too long for the view to hold whole.
    const ROWS_BEFORE_LONG = 2;
    const DECODED_LINES = 64;
    const START_RULE = 'Decoding starts, in each file, at the earliest of the 16 bytes before the difference ' +
        'that every earlier one of these starts decodes through, of the starts that put the instruction holding ' +
        'the difference\'s first byte where most of them put it (the file\'s first byte needs no earlier start); ' +
        'with no byte before it, at the difference.';

    // The file's instructions from the compared offset at, each with its
    // compared offset and bytes.
    function decodeFrom(file, at, count) {
        const bytes = file.bytes.subarray(at - file.start);
        return Disassembler.decode(bytes, file.ip(at), count).map((line) => Object.assign({
            address: at + line.offset,
            bytes: bytes.subarray(line.offset, line.offset + line.length),
        }, line));
    }

    // Where the instructions decoded from at begin, up to the one that
    // holds the byte at offset; null where the bytes end first.
    function placesTo(file, at, offset) {
        const lines = decodeFrom(file, at, offset - at + 1);
        const holding = lines.findIndex((l) => l.address + l.length > offset);
        return holding < 0 ? null : lines.slice(0, holding + 1).map((l) => l.address);
    }

    // START_RULE in one file. Decodings begun inside an instruction
    // mostly fall into step with the true ones within a few instructions,
    // so the place most starts put the instruction holding the
    // difference's first byte is taken for its true place, and the lines
    // before it are shown from where all those starts agree: the first
    // start that every earlier one of them decodes through.
    function ruleStart(file, from, lowest) {
        const placesOf = new Map();
        const tally = new Map();
        for (let at = Math.max(lowest, from - LOOK_BACK); at <= from; ++at) {
            const places = placesTo(file, at, from);
            if (places === null)
                continue;
            placesOf.set(at, places);
            const holder = places[places.length - 1];
            tally.set(holder, (tally.get(holder) || 0) + 1);
        }
        let chosen = null;
        for (const [place, count] of tally) {
            if (chosen === null || count > tally.get(chosen) || (count === tally.get(chosen) && place < chosen))
                chosen = place;
        }
        const starts = Array.from(placesOf.keys()).filter((at) => placesOf.get(at).includes(chosen));
        const agreed = starts.find((at, n) => (n > 0 || at === 0) &&
            starts.slice(0, n).every((earlier) => placesOf.get(earlier).includes(at)));
        return agreed === undefined ? from : agreed;
    }

    function sameBytes(a, b, skipped) {
        return a.length === b.length && a.every((byte, n) => skipped(n) || byte === b[n]);
    }

    function inParts(parts, kind) {
        return (n) => parts.some((part) => part.kind === kind && n >= part.start && n < part.start + part.length);
    }

    // Both targets, where the two lines are one relative branch whose
    // bytes differ in its displacement alone.
    function movedTarget(firstLine, secondLine) {
        if (!firstLine.branch || !secondLine.branch || firstLine.mnemonic !== secondLine.mnemonic ||
            firstLine.branch.target === secondLine.branch.target ||
            !sameBytes(firstLine.bytes, secondLine.bytes, inParts(firstLine.parts, 'immediate')))
            return null;
        return { first: firstLine.branch.target, second: secondLine.branch.target };
    }

    function relocatedParts(line, file) {
        return line.parts.filter((part) => {
            for (let n = part.start; n < part.start + part.length; ++n) {
                if (file.relocated(line.address + n))
                    return true;
            }
            return false;
        }).map((part) => ({ start: part.start, length: part.length, kind: part.kind }));
    }

    function shownLine(line, other, file, targetMoved) {
        if (!line)
            return null;
        return {
            address: line.address,
            bytes: Array.from(line.bytes),
            text: line.text,
            differs: !other || line.text !== other.text || !sameBytes(line.bytes, other.bytes, () => false),
            target: line.branch ? line.branch.target : null,
            targetMoved,
            relocated: relocatedParts(line, file),
        };
    }

    // One row for each compared offset where either side's decoding has
    // an instruction, in order.
    function rowsOf(firstLines, secondLines) {
        const rows = new Map();
        const rowAt = (address) => {
            if (!rows.has(address))
                rows.set(address, { address, first: null, second: null });
            return rows.get(address);
        };
        firstLines.forEach((line) => { rowAt(line.address).first = line; });
        secondLines.forEach((line) => { rowAt(line.address).second = line; });
        return Array.from(rows.values()).sort((a, b) => a.address - b.address);
    }

    // The rows to show: up to MAX_ROWS, ending ROWS_PAST_END rows past the
    // last that touches the difference; for a longer difference, its
    // start with ROWS_BEFORE_LONG rows before it.
    function shownRows(rows, difference) {
        const touches = (row) => [row.first, row.second].some((line) => line !== null &&
            line.address < difference.end && line.address + line.length > difference.start);
        const firstTouch = rows.findIndex(touches);
        let lastTouch = firstTouch;
        rows.forEach((row, n) => {
            if (touches(row))
                lastTouch = n;
        });
        let end = Math.min(rows.length, lastTouch + 1 + ROWS_PAST_END);
        let begin = Math.max(0, end - MAX_ROWS);
        if (begin > firstTouch) {
            begin = Math.max(0, firstTouch - ROWS_BEFORE_LONG);
            end = begin + MAX_ROWS;
        }
        return rows.slice(begin, end);
    }

    function pair({ first, second, difference, startShift = 0 }) {
        const lowest = Math.max(first.start, second.start);
        const ends = Math.min(first.start + first.bytes.length, second.start + second.bytes.length);
        if (difference.start < lowest || difference.start >= ends)
            throw new RangeError('InstructionPair.pair: both files\' bytes must hold the difference\'s first byte');
        const chosen = [first, second].map((file) => ruleStart(file, difference.start, lowest));
        const starts = chosen.map((at) => Math.min(difference.start, Math.max(lowest, at + startShift)));
        const rows = shownRows(rowsOf(decodeFrom(first, starts[0], DECODED_LINES),
            decodeFrom(second, starts[1], DECODED_LINES)), difference);
        const firstOf = (side) => {
            const row = rows.find((r) => r[side] !== null);
            return row ? row.address : null;
        };
        return {
            starts,
            ruleStarts: chosen,
            rule: START_RULE,
            shownFrom: [firstOf('first'), firstOf('second')],
            rows: rows.map((row) => {
                const moved = row.first && row.second ? movedTarget(row.first, row.second) : null;
                return {
                    address: row.address,
                    first: shownLine(row.first, row.second, first, moved),
                    second: shownLine(row.second, row.first, second, moved),
                };
            }),
        };
    }

    return { START_RULE, MAX_ROWS, pair };
})();
