// SPDX-License-Identifier: BSD-2-Clause
// The Compare tool's bytes: both files side by side, a grid each, their
// rows aligned on the compared offset as tresk aligns them (row r holds
// offsets 16r to 16r + 15, each file's byte at its own start plus that
// offset) and addressed as the report addresses them. Bytes that differ
// are marked, in hex and as characters; the longer file's tail is shown
// as the map shows it, and the shorter file's side says where it ends.
// Next and Previous difference step from block to block (a run of bytes
// that all differ, or the tail: web/compare/difference-blocks.js), the
// block's first byte current and the report's rows inside it lit; the
// cursor also moves by key, click and Go to address. The cursor is the
// tool's (web/compare/compare-cursor.js): the view moves it there and
// draws it wherever it is, whoever moved it. The status line tells, after
// every move, the address, both files' bytes there, the block it is in
// and what the difference is (web/compare/relocated-words.js: a relocated
// segment word, a word relocated in one file only, code or data, a byte
// past an MZ file's load image, the tail); a line above the bytes sums up
// the relocated words that differ and the bytes past each load image
// (web/compare/past-image.js), and Hide relocated words leaves the words
// out of the steps and the count.
// Only the rows on screen are read and kept, and the relocated words'
// bytes.
/* global ByteGrid, BytePane, DifferenceBlocks, FileBytes, HexText, PageParts, PastImage, ProgramRules, RelocatedWords,
   ReportNumbering, SortedSearch */
'use strict';

const ByteView = (() => {
    const ROW_BYTES = ByteGrid.ROW_BYTES;
    function byteText(byte) {
        return HexText.number(byte, 2);
    }

    function plural(count, one, many) {
        return count.toLocaleString('en') + ' ' + (count === 1 ? one : many);
    }

    // A hex address as typed: 800, 800h or 0x800, blanks around it
    // allowed; { address } or { problem }, what is wrong with the text.
    function parseAddress(text) {
        const typed = text.trim();
        const match = /^(?:0[xX]([0-9A-Fa-f]+)|([0-9A-Fa-f]+)[Hh]?)$/.exec(typed);
        if (!match)
            return { problem: typed === '' ? 'Type an address, such as 800, 800h or 0x800.' :
                '"' + typed + '" is not a hex address: type one such as 800, 800h or 0x800.' };
        const digits = (match[1] || match[2]).replace(/^0+(?=.)/, '');
        if (digits.length > 8)
            return { problem: '"' + typed + '" is too long for an address, which has at most 8 hex digits.' };
        return { address: parseInt(digits, 16) };
    }

    // The instruction pointer at a compared offset, for the instructions'
    // jumps, the same for both files, since they line up on the compared
    // offset: in an MZ program (File1, or File2 where File1 is none), from
    // the segment its entry point is in (the load image starts the compared
    // bytes), wherever the offset lies in that segment's 64 KiB, the
    // segment's start as the programs compute a linear address; elsewhere,
    // and where neither file is MZ, the address's low 16 bits, as a .COM
    // program at origin 100h has it.
    function instructionPointer(header, origin) {
        const base = header ? ProgramRules.linearAddress(header.header.initialCs, 0) : 0;
        return (offset) => {
            const ip = offset - base;
            return header && ip >= 0 && ip < 0x10000 ? ip : (origin + offset) % 0x10000;
        };
    }

    // root: the view's element, holding its buttons, the Go to address
    // field, a status line and the two sides (each a .byte-side region
    // with a .byte-title and an empty .byte-grid); cursor: the tool's
    // (CompareCursor), which the view moves and draws from.
    function create(root, cursor) {
        const { previousButton, nextButton, addressField, goButton, status, note, summary, hideBox } =
            PageParts.find(root, {
                previousButton: '.previous-difference',
                nextButton: '.next-difference',
                addressField: '.go-to-address',
                goButton: '.go',
                status: '.byte-status',
                note: '.byte-note',
                summary: '.relocation-summary',
                hideBox: '.hide-relocated',
            });
        const sides = Array.from(root.querySelectorAll('.byte-side'), (region) => ({
            title: region.querySelector('.byte-title'),
            element: region.querySelector('.byte-grid'),
        }));

        let state = null;    // what is shown: see show()
        let stepping = Promise.resolve();
        let onKinds = () => {};

        const say = (text) => { status.textContent = text; };
        const addressOf = (offset) => state.numbering.addressOf(offset);

        function rangeText(start, end) {
            return addressOf(start) + '-' + addressOf(end - 1) + ', ' + plural(end - start, 'byte', 'bytes');
        }

        const hiding = () => hideBox.checked;

        // Whether the block is a run of relocated words and nothing else.
        function relocatedRun(found) {
            const runs = state.relocatedRuns;
            const at = SortedSearch.lastAtOrBefore(runs, found.start);
            return !found.tail && at >= 0 && runs[at] === found.start;
        }

        const hidden = (found) => hiding() && relocatedRun(found);

        // The blocks counted, and a block's number among them: with the
        // relocated words hidden, those before it are not.
        function blockCount() {
            return state.blocks.count - (hiding() ? state.relocatedRuns.length : 0);
        }

        function numberOf(found) {
            return found.number - (hiding() ? SortedSearch.lastAtOrBefore(state.relocatedRuns, found.start - 1) + 1 : 0);
        }

        function blockText(found) {
            if (!found)
                return 'no difference here';
            if (hidden(found))
                return 'a run of relocated words at ' + rangeText(found.start, found.end) + ', hidden';
            let text = 'block ' + numberOf(found).toLocaleString('en') + ' of ' + blockCount().toLocaleString('en') +
                ' at ' + rangeText(found.start, found.end);
            if (found.tail && state.words.kindOf(found.start) !== RelocatedWords.PAST_IMAGE) {
                const longer = state.counts[0] > state.counts[1] ? 1 : 2;
                text += ', File' + longer + '\'s tail, past the end of File' + (3 - longer);
            }
            return text;
        }

        // What the differing byte at offset is, with the relocated word's
        // values where it is one.
        function kindText(offset) {
            const kind = state.words.kindOf(offset);
            if (kind === 'tail')
                return '';
            if (kind === RelocatedWords.PAST_IMAGE) {
                return state.words.pastImages(offset).map((n) => '; ' + PastImage.phrase(n) + ', its last ' +
                    plural(state.words.pastLength(n), 'byte', 'bytes') + ' from ' +
                    addressOf(state.counts[n] - state.words.pastLength(n))).join('');
            }
            if (kind === 'code')
                return '; code or data';
            const word = state.words.wordHolding(offset);
            if (kind === 'one-file')
                return '; a word relocated in File' + (word.in[0] ? 1 : 2) + ' only, at ' + addressOf(word.start);
            const at = word.start - state.span.start;
            const values = state.span.bytes.map((bytes) => bytes[at] | bytes[at + 1] << 8);
            const difference = (values[1] - values[0] + 0x10000) % 0x10000;
            return '; a relocated segment word at ' + addressOf(word.start) + ': File1 ' + HexText.number(values[0], 4) +
                ', File2 ' + HexText.number(values[1], 4) + ', ' + HexText.number(difference, 4) + ' more';
        }

        function sideText(n, bytes) {
            if (bytes[n] !== null)
                return 'File' + (n + 1) + ' ' + byteText(bytes[n]);
            const count = state.counts[n];
            return 'File' + (n + 1) + ' has none (' + (count === 0 ? 'it has no compared bytes' :
                'it ends at ' + addressOf(count - 1)) + ')';
        }

        // Where the shorter file ends, on its side: the row that holds its
        // last byte, or the first row it has none of.
        function endOf(n) {
            const count = state.counts[n];
            if (count >= state.length)
                return undefined;
            return {
                row: Math.floor(count / ROW_BYTES),
                text: 'File' + (n + 1) + (count === 0 ? ' has no compared bytes' : ' ends at ' + addressOf(count - 1)),
            };
        }

        // The screen's bytes and the block at the cursor, read together;
        // before the first move the cursor stands at the start, in no block.
        async function read(from, to) {
            const place = cursor.place();
            const [bytes, holding] = await Promise.all([bytesOf(from, to), place ? place.block : null]);
            return { from, bytes, holding, selection: place ? place.selection : null };
        }

        function render(grids, { from, bytes, holding, selection }, top) {
            const shared = Math.min(bytes[0].length, bytes[1].length);
            const marked = new Uint8Array(shared);
            for (let at = 0; at < shared; ++at)
                marked[at] = bytes[0][at] !== bytes[1][at] ? 1 : 0;
            const view = {
                top,
                rowCount: pane.rowCount(),
                addressOf: (row) => addressOf(row * ROW_BYTES),
                marked,
                current: holding ? holding.start : -1,
                cursor: pane.cursor(),
                selected: selection ? [selection] : undefined,
            };
            grids.forEach((grid, n) => grid.render(Object.assign({
                bytes: bytes[n],
                tailFrom: state.counts[n] > state.compared ? state.compared : -1,
                end: endOf(n),
            }, view)));
            state.drawn = { from, bytes, holding };
        }

        function failed(error) {
            say('The files can no longer be read (' + (error && error.name || error) + '): pick them again.');
        }

        const pane = BytePane.create({
            elements: sides.map((side) => side.element),
            idPrefix: root.id,
            read,
            render,
            failed,
            moved: (offset) => cursor.moveTo(offset),
            key: stepKey,
        });

        // F6 and Shift+F6, as desktop hex compares have them; true where
        // the key was one of them.
        function stepKey(event) {
            if (event.key !== 'F6' || event.altKey || event.ctrlKey || event.metaKey)
                return false;
            event.preventDefault();
            step(event.shiftKey ? -1 : 1);
            return true;
        }

        // The cursor's place drawn: its row on screen, then the status:
        // where it is, both bytes and the block.
        async function drawPlace(place) {
            pane.moveTo(place.offset, place.jumped);
            if (!await pane.draw() || !place.current())
                return;
            const { from, bytes, holding } = state.drawn;
            const at = place.offset - from;
            const here = bytes.map((side) => at < side.length ? side[at] : null);
            const differs = here[0] !== here[1] && here[0] !== null && here[1] !== null;
            const told = differs || state.words.kindOf(place.offset) === RelocatedWords.PAST_IMAGE;
            say(state.numbering.placeOf(place.offset) + ': ' + sideText(0, here) + ', ' + sideText(1, here) + '; ' +
                blockText(holding) + (told ? kindText(place.offset) : '') + '.');
        }
        cursor.listen(drawPlace);

        // Both files' compared bytes from start up to end.
        function bytesOf(start, end) {
            return Promise.all(state.readers.map((reader) => reader.bytes(start, end)));
        }

        // Both files' compared bytes from start up to end, read at once
        // for the summary (not through the screen's readers).
        function readCompared(picked, placed, start, end) {
            return Promise.all(placed.map((side, n) => FileBytes.readSlice(picked[n], side.start + start, side.start + end)));
        }

        // The relocated words' bytes, read once, for the summary, the
        // status and the runs that Hide relocated words leaves out.
        async function readRelocatedWords(picked, placed) {
            const extent = state.words.extent();
            if (!extent)
                return { start: 0, bytes: [new Uint8Array(0), new Uint8Array(0)] };
            return { start: extent.start, bytes: await readCompared(picked, placed, extent.start, extent.end) };
        }

        // How many blocks lie wholly past a load image (DOS loads none of
        // their bytes): those that begin past one in the compared bytes,
        // and the tail where it all is.
        async function pastBlockCount() {
            const { words, blocks, compared, length } = state;
            const tails = length > compared ? 1 : 0;
            const pastTail = tails === 1 && words.kindOf(compared) === RelocatedWords.PAST_IMAGE ? 1 : 0;
            const first = words.imageBytes < compared ? await blocks.after(words.imageBytes - 1) : null;
            return pastTail + (first && !first.tail ? blocks.count - tails - first.number + 1 : 0);
        }

        // The summary's sentence of each file's bytes past its load image.
        function pastSentences(picked, placed) {
            return Promise.all([0, 1].map((n) => state.words.pastLength(n) === 0 ? '' :
                PastImage.sentence(picked[n], n, placed[n].start + state.counts[n] - state.words.pastLength(n))));
        }

        function sayCount() {
            const count = blockCount();
            const loaded = count - state.pastBlocks;
            const past = [0, 1].filter((n) => state.words.pastLength(n) > 0).map(PastImage.phrase).join(' and ');
            previousButton.disabled = count === 0;
            nextButton.disabled = count === 0;
            say(state.length === 0 ? 'No bytes are compared.' : count === 0 ? 'No byte differs' +
                (state.blocks.count > 0 ? ' but relocated words, hidden.' : '.') :
                loaded === 0 ? 'No loaded byte differs' + (count < state.blocks.count ? ' but relocated words, hidden' : '') +
                '; ' + plural(count, 'block differs', 'blocks differ') + ' ' + past + ': Next difference goes to the first.' :
                plural(count, 'block differs', 'blocks differ') + ' (' + plural(state.rows.length, 'row', 'rows') +
                ' of the report): Next difference goes to the first.');
        }

        // picked: the two Files; layout: ProgramRules.compareLayout's
        // answer for them; rows: TreskReport.parse of the report; table:
        // where tresk found runs of differing bytes (the run's blocks);
        // headers: ProgramRules.headerLayout's answer for each file that
        // is MZ, null for one that is not.
        async function show(picked, layout, rows, table, headers) {
            const placed = [layout.first, layout.second];
            const counts = placed.map((side) => side.count);
            const compared = Math.min(counts[0], counts[1]);
            const fileReader = (n, blockBytes) => FileBytes.fileReader(picked[n], placed[n].start, counts[n], blockBytes);
            const numbering = ReportNumbering.create(layout);
            state = {
                numbering,
                counts,
                compared,
                length: Math.max(counts[0], counts[1]),
                rows: rows.addresses.map(numbering.offsetOf),
                firstLine: rows.firstLine,
                readers: [0, 1].map((n) => fileReader(n)),
                blocks: DifferenceBlocks.create(table, [0, 1].map((n) => fileReader(n, table.intervalBytes)), counts),
                words: RelocatedWords.create({
                    tables: headers.map((header, n) => header && RelocatedWords.tableOf(header, placed[n].start)),
                    compared,
                    counts,
                    imageEnds: headers.map((header, n) => header && RelocatedWords.imageEndOf(header, placed[n].start)),
                }),
                ip: instructionPointer(headers[0] || headers[1], layout.origin),
            };
            const shown = state;
            const span = await readRelocatedWords(picked, placed);
            if (shown !== state)
                return false;
            const [words, past, pastBlocks] = await Promise.all([
                state.words.summary(span, (start, end) => readCompared(picked, placed, start, end)),
                pastSentences(picked, placed), pastBlockCount()]);
            if (shown !== state)
                return false;
            state.span = span;
            state.pastBlocks = pastBlocks;
            state.relocatedRuns = state.words.relocatedRuns(span);
            summary.textContent = [words].concat(past).filter((text) => text !== '').join(' ');
            summary.hidden = summary.textContent === '';
            pane.reset(state.length);
            cursor.start({
                rows: state.rows,
                firstLine: state.firstLine,
                blocks: state.blocks,
                files: { bytesOf, addressOf, numbering, words: () => shown.words, ip: () => shown.ip },
            });
            addressField.value = '';
            sides.forEach((side, n) => { side.title.textContent = 'File' + (n + 1) + ': ' + picked[n].name; });
            const fromWhere = (side) => side.start === 0 ? 'from its first byte' :
                'from file offset ' + HexText.number(side.start) + ', after its header';
            note.textContent = 'The compared bytes, as the report compares them: ' +
                placed.map((side, n) => 'File' + (n + 1) + '\'s ' + fromWhere(side)).concat(numbering.note || [])
                    .join('; ') + '.';
            sayCount();
            tellKinds();
            return pane.draw();
        }

        // What the report's line says of a row: the kind of its byte, the
        // row dimmed where relocated words are hidden; null for no row.
        function markOfLine(line) {
            const row = line - state.firstLine;
            if (row < 0 || row >= state.rows.length)
                return null;
            const offset = state.rows[row];
            const kind = state.words.kindOf(offset);
            if (kind === 'relocated')
                return { text: 'relocated', dim: hiding() };
            if (kind === 'one-file')
                return { text: 'File' + (state.words.wordHolding(offset).in[0] ? 1 : 2) + ' only', dim: false };
            if (kind === RelocatedWords.PAST_IMAGE)
                return { text: 'not loaded', dim: false };
            return { text: 'code/data', dim: false };
        }

        // The map and the report hear what each row is, and whether the
        // relocated words are hidden.
        function tellKinds() {
            const shown = state;
            onKinds({
                kindOf: (address) => shown.words.kindOf(shown.numbering.offsetOf(address)),
                markOfLine: (line) => shown === state ? markOfLine(line) : null,
                hiding: hiding(),
                pastLengths: [0, 1].map((n) => shown.words.pastLength(n)),
            });
        }

        function clear() {
            state = null;
            cursor.clear();
            pane.clear();
            say('');
            note.textContent = '';
            summary.textContent = '';
            summary.hidden = true;
            sides.forEach((side, n) => { side.title.textContent = 'File' + (n + 1); });
        }

        // The next block (direction 1) or the previous one (-1) from the
        // cursor: the previous one of a cursor inside a block is that
        // block. One step at a time, each from where the last one went.
        function step(direction) {
            stepping = stepping.then(() => stepOnce(direction)).catch(failed);
            return stepping;
        }

        async function stepOnce(direction) {
            if (!state || state.blocks.count === 0)
                return;
            const shown = state;
            const fresh = cursor.place() === null;
            const at = pane.cursor();
            let found = direction > 0 ? await state.blocks.after(fresh ? -1 : at) :
                fresh ? null : await state.blocks.before(at);
            while (found && hidden(found))
                found = await (direction > 0 ? state.blocks.after(found.start) : state.blocks.before(found.start));
            if (shown !== state)
                return;
            if (!found) {
                cursor.stop();
                say(direction > 0 ? 'No difference after this one.' : 'No difference before this one.');
                return;
            }
            cursor.moveTo(found.start, { block: found, jumped: true });
        }

        function goToAddress() {
            if (!state)
                return null;
            const typed = parseAddress(addressField.value);
            if (typed.problem) {
                cursor.stop();
                say(typed.problem);
                return null;
            }
            const offset = state.numbering.offsetOf(typed.address);
            if (offset >= state.length) {
                cursor.stop();
                say(state.length === 0 ? 'No bytes are compared.' : 'No compared byte is at ' + ReportNumbering.addressText(typed.address) +
                    ': the addresses run from ' + addressOf(0) + ' to ' + addressOf(state.length - 1) + '.');
                return null;
            }
            return cursor.moveTo(offset, { jumped: true });
        }

        hideBox.addEventListener('change', () => {
            if (!state)
                return;
            sayCount();
            tellKinds();
            cursor.retell();
        });
        previousButton.addEventListener('click', () => step(-1));
        nextButton.addEventListener('click', () => step(1));
        goButton.addEventListener('click', goToAddress);
        addressField.addEventListener('keydown', (event) => {
            if (event.key === 'Enter') {
                event.preventDefault();
                goToAddress();
            }
        });
        // F6 anywhere else in the view too; the grids take their own keys.
        root.addEventListener('keydown', (event) => {
            if (state && !sides.some((side) => side.element === event.target))
                stepKey(event);
        });

        return {
            show,
            clear,
            onKinds: (callback) => { onKinds = callback; },
        };
    }

    return { create, parseAddress };
})();
