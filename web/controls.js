// SPDX-License-Identifier: BSD-2-Clause
// The two tools of the page: their tabs, their forms, a run of the
// program in its worker with progress and Cancel, and the results: the
// command line, the exit status, the report, its picture, Save and Copy.
/* global ByteView, DataInspector, DifferenceMap, DravelinRunner, FileBytes, FileSlots, HeaderBytes, HeaderPair, InstructionView, LayoutPicture, PageParts, ProgramRules, ReportRows, ReportView, ToolArguments */
'use strict';

(() => {
    // Each file's first bytes, as many as the rules of both programs need
    // to place the files (a header's relocation table is read for its picture).
    const HEAD_BYTES = 32;

    function selectTool(tab) {
        for (const other of document.querySelectorAll('[role=tab]')) {
            const selected = other === tab;
            other.setAttribute('aria-selected', String(selected));
            document.getElementById(other.getAttribute('aria-controls')).hidden = !selected;
        }
    }

    function setUpTabs() {
        const tabs = Array.from(document.querySelectorAll('[role=tab]'));
        for (const tab of tabs) {
            tab.addEventListener('click', () => selectTool(tab));
            tab.addEventListener('keydown', (event) => {
                const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
                if (!step)
                    return;
                event.preventDefault();
                const next = tabs[(tabs.indexOf(tab) + step + tabs.length) % tabs.length];
                next.focus();
                selectTool(next);
            });
        }
    }

    // What one panel holds, found once.
    function partsOf(panel) {
        PageParts.makeResult(panel, panel.id.replace(/^panel-/, ''));
        const parts = PageParts.find(panel, {
            form: 'form',
            run: '.run',
            cancel: '.cancel',
            progress: '.progress',
            message: '.message',
            result: '.result',
            command: '.command-line',
            copyCommand: '.copy-command',
            status: '.status',
            save: '.save',
            copy: '.copy',
            caption: '.picture-caption',
            report: '.report',
        });
        parts.view = ReportView.create(parts.report, panel.querySelector('.report-marks'));
        return parts;
    }

    async function readHead(file) {
        return FileBytes.readSlice(file, 0, HEAD_BYTES);
    }

    // A header as vondle reads it (ProgramRules.headerLayout), from as
    // many of the file's first bytes as its rule reads.
    async function headerLayoutOf(file, head) {
        const extent = ProgramRules.headerExtent(head, file.size);
        const bytes = extent > head.length ? await FileBytes.readSlice(file, 0, extent) : head;
        return ProgramRules.headerLayout(bytes, file.size);
    }

    // vondle's report of a file, the listing left out, as the Header tool
    // runs it; null where the run gives none.
    async function headerReport(file) {
        const run = ToolArguments.headerRun(file, true);
        const outcome = await DravelinRunner.run({ program: run.program, args: run.args, files: run.files }).done;
        return outcome.output && outcome.status === 0 ? ReportView.byteText(outcome.output) : null;
    }

    // The picked files, each with its first bytes; a line of text instead
    // when one is missing or can no longer be read.
    async function gather(slots) {
        const picked = [];
        for (const { label, input } of slots) {
            const file = FileSlots.fileOf(input);
            if (!file)
                return { problem: 'No file chosen for ' + label + '.' };
            // A file deleted since it was picked may read as fewer bytes
            // instead of failing.
            const head = await readHead(file).catch(() => null);
            if (!head || head.length !== Math.min(HEAD_BYTES, file.size))
                return { problem: '"' + file.name + '" (' + label + ') can no longer be read: ' +
                    'it was moved, deleted or changed after it was picked. Pick it again.' };
            picked.push({ file, head });
        }
        return { picked };
    }

    // What the page says of a file the browser would not let the program
    // read: the program only knows that its read failed.
    function refusalLine(path, reason) {
        return 'The browser refused to read ' + path + ' (' + reason + '), which the program reports as a read error. ' +
            'Pick the file again: it may have been moved, deleted or changed since it was picked. If it was not, ' +
            'open this page from a local server (such as python3 -m http.server in its folder) instead of from disk.';
    }

    function setUpPanel(panel, tool) {
        const parts = partsOf(panel);
        let current = null;    // the run under way
        let output = null;     // the last report's bytes
        const say = (text) => { parts.message.textContent = text; };

        for (const slot of tool.slots)
            FileSlots.attach(slot.input.closest('.slot'), slot.input, say);

        function running(on) {
            parts.run.disabled = on;
            parts.cancel.disabled = !on;
            parts.progress.hidden = !on;
            parts.progress.value = 0;
            panel.setAttribute('aria-busy', String(on));
        }

        let busy = false;      // from Run until the run's end, its files' first look included
        parts.form.addEventListener('submit', async (event) => {
            event.preventDefault();
            if (busy)
                return;
            busy = true;
            try {
                await runTool();
            } finally {
                busy = false;
            }
        });

        // The last run's results go before anything else, so that none
        // stands beside new files, whether they run or are refused.
        function clearResults() {
            parts.result.hidden = true;
            output = null;
            tool.clear();
        }

        async function runTool() {
            clearResults();
            try {
                await ProgramRules.ready;
            } catch (error) {
                say('The page could not start the programs\' rules in this browser: ' + error);
                return;
            }
            const { picked, problem } = await gather(tool.slots);
            if (problem) {
                say(problem);
                return;
            }
            const run = tool.runFor(picked);
            say('Running ' + run.program + '…');
            running(true);
            current = DravelinRunner.run({
                program: run.program,
                args: run.args,
                files: run.files,
                onProgress: (read, total) => {
                    parts.progress.max = Math.max(1, total);
                    parts.progress.value = Math.min(read, total);
                },
            });
            const outcome = await current.done;
            current = null;
            running(false);
            if (outcome.cancelled) {
                say('Cancelled. Nothing was reported.');
                return;
            }
            if (outcome.failure) {
                say('The run failed in this browser: ' + outcome.failure);
                return;
            }
            output = outcome.output;
            parts.command.value = run.command;
            parts.status.textContent = String(outcome.status);
            const whole = parts.view.show(output);
            let line = 'Done: exit status ' + outcome.status + '.';
            if (!whole)
                line += ' The report has ' + output.length.toLocaleString('en') + ' bytes, ' +
                    parts.view.lineCount().toLocaleString('en') + ' lines; the view shows ' +
                    parts.view.shownLineCount().toLocaleString('en') + ' of them at a time, those of the row ' +
                    'chosen, and Save gives the whole report.';
            for (const { path, reason } of outcome.refused || [])
                line += ' ' + refusalLine(path, reason);
            if (outcome.errorOutput && outcome.errorOutput.length > 0)
                line += ' The program also wrote to its error stream: ' + ReportView.byteText(outcome.errorOutput).trim();
            // A picture only of a report that ran its course, drawn before
            // the run is said to be done.
            const drawn = outcome.status === 0;
            tool.figure.hidden = !drawn;
            parts.result.hidden = false;
            if (drawn) {
                try {
                    await tool.draw(picked, run, parts, outcome);
                    tool.bytes.hidden = false;
                } catch (error) {
                    parts.caption.textContent = 'No picture: the file could not be read again.';
                }
            }
            say(line);
        }

        parts.cancel.addEventListener('click', () => {
            if (current)
                current.cancel();
        });
        parts.save.addEventListener('click', () => {
            if (output)
                ReportView.save(output, tool.program + '-report.txt');
        });
        parts.copy.addEventListener('click', async () => {
            const copied = await ReportView.copy(parts.view.text());
            say(copied ? 'The report was copied.' : 'The browser refused to copy; select the report and copy it.');
        });
        parts.copyCommand.addEventListener('click', async () => {
            const copied = await ReportView.copy(parts.command.value);
            say(copied ? 'The command line was copied.' : 'The browser refused to copy; select the command line and copy it.');
        });
        return parts;
    }

    function compareTool(panel) {
        const canvas = panel.querySelector('.difference-map');
        const map = DifferenceMap.create(canvas, panel.querySelector('.tooltip'));
        const options = panel.querySelector('#compare-options');
        const bytesElement = panel.querySelector('.byte-view');
        const bytes = ByteView.create(bytesElement);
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
                map.show(parts.view.text(), lengths, run.layout);
                const rows = Number(canvas.dataset.markCount);
                parts.caption.textContent = 'Grey: skipped header. Light blue: compared bytes. Yellow: the longer file\'s tail. ' +
                    'Marks: ' + (rows === 1 ? 'one for the 1 row' : 'one for each of the ' + rows.toLocaleString('en') + ' rows') +
                    ', blue where File2\'s byte is larger, orange where smaller, darker for a larger difference.';
                const sides = [run.layout.first, run.layout.second];
                const layouts = await Promise.all(picked.map(({ file, head }, n) =>
                    sides[n].isMz ? headerLayoutOf(file, head) : null));
                const reports = await Promise.all(picked.map(({ file }, n) => layouts[n] ? headerReport(file) : null));
                headers.show(reports, layouts);
                await bytes.show(picked.map(({ file }) => file), run.layout, ReportRows.parse(outcome.output),
                    outcome.blocks, layouts);
            },
        };
        const parts = setUpPanel(panel, tool);
        map.lineSource((line) => parts.view.lineText(line));
        map.onChoose((line) => {
            parts.view.choose(line, true);
            bytes.showLine(line);
        });
        parts.view.onChoose((line) => {
            map.chooseLine(line);
            bytes.showLine(line);
        });
        bytes.onChoose((line, last) => {
            parts.view.choose(line, true, last);
            map.chooseLine(line);
        });
        bytes.onMove(({ offset, block, chosen }) => {
            inspector.show(bytes, offset);
            if (!chosen)
                instructions.show(bytes, offset, block);
        });
        bytes.onKinds(({ kindOf, markOfLine, hiding }) => {
            map.classify(kindOf, hiding);
            parts.view.classify(markOfLine);
        });
        instructions.onChoose((start, end) => bytes.select(start, end));
    }

    function headerTool(panel) {
        const canvas = panel.querySelector('.layout-picture');
        const picture = LayoutPicture.create(canvas, panel.querySelector('.layout-legend'));
        const leaveOut = panel.querySelector('#header-no-listing');
        const bytesElement = panel.querySelector('.header-bytes');
        const bytes = HeaderBytes.create(bytesElement);
        const tool = {
            program: 'vondle',
            figure: canvas.closest('figure'),
            bytes: bytesElement,
            clear: () => {
                picture.clear();
                bytes.clear();
                bytesElement.hidden = true;
            },
            slots: [{ label: 'File', input: panel.querySelector('#header-file') }],
            runFor: ([picked]) => ToolArguments.headerRun(picked.file, leaveOut.checked),
            draw: async ([picked], run, parts) => {
                const length = picked.file.size;
                const layout = await headerLayoutOf(picked.file, picked.head);
                picture.show(layout, length);
                parts.caption.textContent = 'Dark grey: header (black: its fixed 28 bytes, purple: the relocation table). ' +
                    'Light blue: load image. Yellow: data past it. Dashed red: missing. Purple ticks: relocation entries.';
                await bytes.show(picked.file, layout, parts.view.text());
            },
        };
        const parts = setUpPanel(panel, tool);
        parts.view.onChoose((line) => bytes.showLine(line));
        bytes.onChoose((line) => {
            if (line >= 0)
                parts.view.choose(line, true);
            else
                parts.view.unchoose();
        });
    }

    FileSlots.guardPage();
    setUpTabs();
    compareTool(document.getElementById('panel-compare'));
    headerTool(document.getElementById('panel-header'));
})();
