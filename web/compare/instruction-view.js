// SPDX-License-Identifier: BSD-2-Clause
// Both files' instructions at the Compare tool's cursor, side by side: at the
// block the cursor is in, or at the cursor's byte where it is in none, as
// web/compare/instruction-pair.js lines them up (where decoding starts, by its
// stated rule, which the view shows, and a start moved a byte at a time,
// since a decode from the wrong byte starts inside an instruction; the
// start stated is each side's first line shown). Each line the address as
// the byte view writes it, the instruction's bytes and its text, a jump's
// or call's target written as an address of the byte view too (the
// load-image offset beside it in the note where the two differ), so that
// Go to address lands on it; a line whose instruction differs from the
// other file's is marked, a jump whose target moved says so with both
// targets, an operand on a relocated word says so. Choosing a line
// selects its bytes.
/* global Disassembler, HexText, InstructionPair, LatestAnswer, PageParts */
'use strict';

const InstructionView = (() => {
    // The bytes read around a difference: as many before it as the rule
    // looks back, and enough after for the lines shown.
    const BEFORE = 32;
    const AFTER = 96;
    const PART_NAMES = { immediate: 'immediate', displacement: 'displacement', pointerOffset: 'far pointer\'s offset',
        pointerSegment: 'far pointer\'s segment' };

    function bytesText(bytes) {
        return bytes.map((byte) => HexText.digits(byte, 2)).join(' ');
    }

    // root: the view's element, holding .start-earlier, .start-later, a
    // .instruction-rule line and two .instruction-side regions, each with
    // an empty <tbody>.
    function create(root) {
        const { earlier, later, rule } = PageParts.find(root, {
            earlier: '.start-earlier',
            later: '.start-later',
            rule: '.instruction-rule',
        });
        const bodies = Array.from(root.querySelectorAll('.instruction-side tbody'));
        const answers = LatestAnswer.create();
        let shift = 0;          // the bytes the start is moved by, from the rule's
        let last = null;        // what was last shown: { view, offset, block }
        let onChoose = () => {};

        function clear() {
            answers.drop();
            last = null;
            bodies.forEach((body) => body.replaceChildren());
            rule.textContent = '';
            root.hidden = true;
        }

        // The compared offset an IP of the line's segment stands at: the
        // segment starts where the line's IP says, ip(offset) being the
        // line's own.
        function offsetOfIp(view, line, ip) {
            return line.address - view.ip()(line.address) + ip;
        }

        // The line's text with its target, an IP as decoded, written as
        // the byte view's address of it.
        function textOf(view, line) {
            if (line.target === null)
                return line.text;
            return line.text.replace(/\b[0-9A-F]+h$/, (number) => parseInt(number, 16) !== line.target ? number :
                view.addressOf(offsetOfIp(view, line, line.target)));
        }

        function noteOf(view, line) {
            const notes = [];
            if (line.target !== null) {
                const beside = view.numbering.besideOf(offsetOfIp(view, line, line.target));
                if (beside !== null)
                    notes.push('its target is at ' + beside);
            }
            if (line.targetMoved) {
                const targets = [line.targetMoved.first, line.targetMoved.second].map((ip) =>
                    view.addressOf(offsetOfIp(view, line, ip)));
                notes.push('target moved: ' + targets[0] + ' in File1, ' + targets[1] + ' in File2');
            } else if (line.differs) {
                notes.push('differs');
            }
            for (const part of line.relocated)
                notes.push('its ' + PART_NAMES[part.kind] + ' is a relocated segment word');
            return notes.join('; ');
        }

        function lineRow(line, view) {
            const row = document.createElement('tr');
            const cells = line ? [view.addressOf(line.address), bytesText(line.bytes), textOf(view, line), noteOf(view, line)] :
                ['', '', '', ''];
            for (const text of cells) {
                const cell = document.createElement('td');
                cell.textContent = text;
                row.append(cell);
            }
            if (!line)
                return row;
            row.classList.toggle('differs', line.differs);
            row.tabIndex = 0;
            const choose = () => onChoose(line.address, line.address + line.bytes.length);
            row.addEventListener('click', choose);
            row.addEventListener('keydown', (event) => {
                if (event.key === 'Enter' || event.key === ' ') {
                    event.preventDefault();
                    choose();
                }
            });
            return row;
        }

        // Where the lines shown start: one address where both sides'
        // first lines are at one place, else each side's.
        function startText(view, shownFrom) {
            const [first, second] = shownFrom;
            if (first === null || second === null || first === second)
                return view.addressOf(first === null ? second : first);
            return view.addressOf(first) + ' in File1, ' + view.addressOf(second) + ' in File2';
        }

        // The instructions at the cursor: view is the files there
        // (CompareCursor's place.files: bytesOf, addressOf, numbering,
        // words() and ip()), offset the cursor's, blockAt the block it is in or null
        // (or a Promise of it). A word is relocated in a file
        // where its table lists it, or where the file has no table and the
        // other's lists it (a memory image of the program).
        async function show(view, offset, blockAt) {
            const current = answers.ask();
            let block;
            try {
                block = await blockAt;
            } catch (error) {
                return;    // the byte view says that the files cannot be read
            }
            if (!current())
                return;
            if (block && block.tail) {
                clear();
                return;
            }
            const difference = block ? { start: block.start, end: Math.min(block.end, block.start + AFTER / 2) } :
                { start: offset, end: offset + 1 };
            const from = Math.max(0, difference.start - BEFORE);
            const [bytes] = await Promise.all([view.bytesOf(from, difference.end + AFTER), Disassembler.ready]);
            if (!current())
                return;
            if (bytes.some((side) => side.length <= difference.start - from)) {
                clear();
                return;
            }
            const words = view.words();
            const files = bytes.map((side, n) => ({
                bytes: side,
                start: from,
                ip: view.ip(),
                relocated: (at) => {
                    const word = words.wordHolding(at);
                    return word !== null && (word.in[n] || !words.isMz(n));
                },
            }));
            const paired = InstructionPair.pair({ first: files[0], second: files[1], difference, startShift: shift });
            bodies.forEach((body, n) => body.replaceChildren(...paired.rows.map((row) =>
                lineRow(n === 0 ? row.first : row.second, view))));
            const moved = paired.starts[0] - paired.ruleStarts[0];
            rule.textContent = 'Decoding starts at ' + startText(view, paired.shownFrom) +
                (moved === 0 ? '' : ', ' + Math.abs(moved) + (Math.abs(moved) === 1 ? ' byte ' : ' bytes ') +
                    (moved > 0 ? 'after' : 'before') + ' the rule\'s start') + '. ' + paired.rule;
            earlier.disabled = paired.starts.every((at) => at === 0);
            later.disabled = paired.starts.every((at) => at >= difference.start);
            root.hidden = false;
            last = { view, offset, block };
        }

        function moveStart(by) {
            if (!last)
                return;
            shift += by;
            show(last.view, last.offset, last.block);
        }

        earlier.addEventListener('click', () => moveStart(-1));
        later.addEventListener('click', () => moveStart(1));

        return {
            show: (view, offset, block) => {
                if (!last || last.offset !== offset)
                    shift = 0;
                return show(view, offset, block);
            },
            clear,
            onChoose: (callback) => { onChoose = callback; },
        };
    }

    return { create };
})();
