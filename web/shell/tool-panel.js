// SPDX-License-Identifier: BSD-2-Clause
// What both tools' panels share: the form's Run, a run of the program in
// its worker with progress and Cancel, and the results: the command line,
// the exit status, the report, Save and Copy. The tool adds its own views
// through the object it hands in (web/compare/compare-tool.js,
// web/header/header-tool.js).
/* global DravelinRunner, FileSlots, PageParts, PickedFiles, ProgramRules, ReportView */
'use strict';

const ToolPanel = (() => {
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

    // What the page says of a file the browser would not let the program
    // read: the program only knows that its read failed.
    function refusalLine(path, reason) {
        return 'The browser refused to read ' + path + ' (' + reason + '), which the program reports as a read error. ' +
            'Pick the file again: it may have been moved, deleted or changed since it was picked. If it was not, ' +
            'open this page from a local server (such as python3 -m http.server in its folder) instead of from disk.';
    }

    // tool: { program, figure, bytes (the views' element), clear(),
    //   slots: [{ label, input }], runFor(picked), draw(picked, run, parts,
    //   outcome) }; gives the panel's parts (partsOf).
    function create(panel, tool) {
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
            const { picked, problem } = await PickedFiles.gather(tool.slots);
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

    return { create };
})();
