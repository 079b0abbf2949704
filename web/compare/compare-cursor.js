// SPDX-License-Identifier: BSD-2-Clause
// The Compare tool's cursor: the one place its views show. A move (a key
// or a click in the bytes, Go to address, Next or Previous, a row of the
// report, a mark of the map, an instruction) changes it here, at once, and
// every view hears of it once, with the place: the compared offset, the
// block of differing bytes it is in (a Promise, since finding it may read
// the files), the report's lines chosen, the bytes selected, and the
// files to read there. The views draw from that and move the cursor only
// through here, never through each other.
//
//   const cursor = CompareCursor.create();
//   cursor.listen((place) => ...);   each view, once
//   cursor.start(run);               at each report shown: see start()
//   cursor.moveTo(offset, how), cursor.chooseLine(line, from), cursor.select(start, end)
/* global LatestAnswer, SortedSearch */
'use strict';

const CompareCursor = (() => {
    function create() {
        let run = null;      // what the report's run gives the cursor: see start()
        let place = null;    // where the cursor is, or null before the first move
        let told = '';       // the report's lines chosen, as "first-last"
        const listeners = [];
        const moves = LatestAnswer.create();

        // run: { rows (each report row's compared offset, in order),
        //   firstLine (the report's line of the first row), blocks
        //   (DifferenceBlocks), files: { bytesOf(start, end), addressOf(offset),
        //   numbering (ReportNumbering), words() (RelocatedWords), ip() } }.
        function start(given) {
            run = given;
            place = null;
            told = '';
            moves.drop();
        }

        function clear() {
            start(null);
        }

        // The report's lines of the row that covers offset, or null.
        function coveringLines(offset) {
            const covering = SortedSearch.lastAtOrBefore(run.rows, offset);
            return covering >= 0 ? [run.firstLine + covering, run.firstLine + covering] : null;
        }

        // The report's rows that a block's bytes hold, as its lines: the
        // row that lists the block's difference where it holds none.
        function linesOf(block) {
            const rows = run.rows;
            const first = SortedSearch.lastAtOrBefore(rows, block.start - 1) + 1;
            const last = SortedSearch.lastAtOrBefore(rows, block.end - 1);
            return first <= last ? [run.firstLine + first, run.firstLine + last] : coveringLines(block.start);
        }

        function tell(next) {
            place = next;
            for (const listener of listeners)
                listener(place);
        }

        // The cursor to offset. how: { block (the block gone to, found
        // here where not given), lines (the report's lines to choose, the
        // covering row's where not given), jumped (the bytes' screen
        // brought to it with context), selection ([start, end) chosen
        // elsewhere, or none), from (the view that moved it: 'report',
        // 'map', or none) }.
        function moveTo(offset, how = {}) {
            if (!run)
                return;
            const block = how.block ? Promise.resolve(how.block) : run.blocks.at(offset);
            // A read that fails is the byte view's to say, whose drawing
            // waits for the block too; no other wait goes unheard.
            block.catch(() => {});
            const lines = how.lines || (how.block ? linesOf(how.block) : coveringLines(offset));
            const key = lines ? lines.join('-') : '';
            const newLines = key !== told;
            told = key;
            tell({ offset, block, lines, newLines, jumped: Boolean(how.jumped), selection: how.selection || null,
                from: how.from || null, files: run.files, current: moves.ask() });
        }

        // A line of the report chosen (from: 'report' or 'map'): the cursor
        // to its row; false where the line is no row.
        function chooseLine(line, from) {
            const row = run ? line - run.firstLine : -1;
            if (row < 0 || row >= run.rows.length)
                return false;
            moveTo(run.rows[row], { lines: [line, line], jumped: true, from });
            return true;
        }

        // Bytes chosen elsewhere, such as an instruction's: selected, the
        // cursor on the first.
        function select(start, end) {
            return moveTo(start, { jumped: true, selection: [start, end] });
        }

        // The same place told again, as when what the views show of it
        // changes (Hide relocated words); its lines are not told anew.
        function retell() {
            if (place)
                tell(Object.assign({}, place, { newLines: false, jumped: false, current: moves.ask() }));
        }

        return {
            start,
            clear,
            moveTo,
            chooseLine,
            select,
            retell,
            // Later answers of the last move tell nothing, as when a step
            // finds no block and says so.
            stop: () => moves.drop(),
            place: () => place,
            listen: (listener) => listeners.push(listener),
        };
    }

    return { create };
})();
