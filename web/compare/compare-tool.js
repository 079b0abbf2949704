// SPDX-License-Identifier: BSD-2-Clause
// The Compare tool: tresk's run on two files, and its views (the map, the
// two headers, the byte view, its instructions and inspector) and the
// report's view, all showing one cursor (web/compare/compare-cursor.js).
/* global ByteView, CompareCursor, DataInspector, DifferenceMap, DravelinRunner, HeaderPair, InstructionView, PickedFiles, ProgramRules, ReportNumbering, ReportView, ToolArguments, ToolPanel, TreskReport */
'use strict';

const CompareTool = (() => {
    // vondle's report of a file, the listing left out, as the Header tool
    // runs it; null where the run gives none.
    async function headerReport(file) {
        const run = ToolArguments.headerRun(file, true);
        const outcome = await DravelinRunner.run({ program: run.program, args: run.args, files: run.files }).done;
        return outcome.output && outcome.status === 0 ? ReportView.byteText(outcome.output) : null;
    }

    // The map's caption: its strips, its marks, and a legend of the kinds
    // of rows, a swatch of its colour each (DifferenceMap.LEGEND).
    function showCaption(caption, rows) {
        const legend = document.createElement('ul');
        legend.className = 'map-legend';
        for (const { colour, text } of DifferenceMap.LEGEND) {
            const item = document.createElement('li');
            const swatch = document.createElement('span');
            swatch.className = 'map-swatch';
            swatch.style.backgroundColor = colour;
            item.append(swatch, text);
            legend.append(item);
        }
        caption.replaceChildren('Grey: skipped header. Light blue: compared bytes. Yellow: the longer file\'s tail. ' +
            'Pink: the bytes past an MZ file\'s load image, which DOS does not load. ' +
            'Marks: ' + (rows === 1 ? 'one for the 1 row' : 'one for each of the ' + rows.toLocaleString('en') + ' rows') +
            ', coloured by what the row is; a pixel that holds rows of several kinds shows a band of each, ' +
            'in this order from the top:', legend);
    }

    function create(panel) {
        const canvas = panel.querySelector('.difference-map');
        const map = DifferenceMap.create(canvas, panel.querySelector('.tooltip'));
        const options = panel.querySelector('#compare-options');
        const bytesElement = panel.querySelector('.byte-view');
        const cursor = CompareCursor.create();
        const bytes = ByteView.create(bytesElement, cursor);
        const instructions = InstructionView.create(panel.querySelector('.instructions'));
        const inspector = DataInspector.create(panel.querySelector('.inspector'));
        const headers = HeaderPair.create(panel.querySelector('.header-pair'));
        const tool = {
            program: 'tresk',
            figure: canvas.closest('figure'),
            bytes: bytesElement,
            clear: () => {
                map.clear();
                bytes.clear();
                instructions.clear();
                inspector.clear();
                headers.clear();
                bytesElement.hidden = true;
            },
            slots: [
                { label: 'First file', input: panel.querySelector('#compare-first') },
                { label: 'Second file', input: panel.querySelector('#compare-second') },
            ],
            runFor: ([first, second]) => {
                const run = ToolArguments.compareRun(first.file, second.file, options.value);
                run.layout = ProgramRules.compareLayout(first.head, first.file.size, second.head, second.file.size,
                    run.options);
                return run;
            },
            draw: async (picked, run, parts, outcome) => {
                const lengths = picked.map(({ file }) => file.size);
                const reportRows = TreskReport.parse(outcome.output);
                map.show(reportRows, lengths, run.layout);
                showCaption(parts.caption, map.markCount());
                const sides = [run.layout.first, run.layout.second];
                const layouts = await Promise.all(picked.map(({ file, head }, n) =>
                    sides[n].isMz ? PickedFiles.headerLayoutOf(file, head) : null));
                const reports = await Promise.all(picked.map(({ file }, n) => layouts[n] ? headerReport(file) : null));
                headers.show(reports, layouts, ReportNumbering.create(run.layout));
                await bytes.show(picked.map(({ file }) => file), run.layout, reportRows,
                    outcome.blocks, layouts);
            },
        };
        const parts = ToolPanel.create(panel, tool);
        map.lineSource((line) => parts.view.lineText(line));
        map.onChoose((line) => cursor.chooseLine(line, 'map'));
        // A line of the report that is no row moves no cursor, and lights
        // no mark.
        parts.view.onChoose((line) => {
            if (!cursor.chooseLine(line, 'report'))
                map.chooseLine(line);
        });
        instructions.onChoose((start, end) => cursor.select(start, end));
        // Each move, told once to the views the byte view does not draw:
        // the report's lines and the map's mark where the move chose
        // others (the report lights a line chosen there itself), the
        // inspector, and the instructions but at bytes they chose.
        cursor.listen((place) => {
            if (place.lines && (place.newLines || place.from)) {
                if (place.from !== 'report')
                    parts.view.choose(place.lines[0], true, place.lines[1]);
                map.chooseLine(place.lines[0]);
            }
            inspector.show(place.files, place.offset);
            if (!place.selection)
                instructions.show(place.files, place.offset, place.block);
        });
        bytes.onKinds(({ kindOf, markOfLine, hiding, pastLengths }) => {
            map.classify(kindOf, hiding, pastLengths);
            parts.view.classify(markOfLine);
        });
    }

    return { create };
})();
