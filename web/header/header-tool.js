// SPDX-License-Identifier: BSD-2-Clause
// The Header tool: vondle's run on one file, and its views (the layout
// picture, the header's bytes) wired to the report's view.
/* global HeaderBytes, LayoutPicture, PickedFiles, ToolArguments, ToolPanel */
'use strict';

const HeaderTool = (() => {
    function create(panel) {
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
                const layout = await PickedFiles.headerLayoutOf(picked.file, picked.head);
                picture.show(layout, length);
                parts.caption.textContent = 'Dark grey: header (black: its fixed 28 bytes, purple: the relocation table). ' +
                    'Light blue: load image. Yellow: data past it. Dashed red: missing. Purple ticks: relocation entries.';
                await bytes.show(picked.file, layout, parts.view.text());
            },
        };
        const parts = ToolPanel.create(panel, tool);
        parts.view.onChoose((line) => bytes.showLine(line));
        bytes.onChoose((line) => {
            if (line >= 0)
                parts.view.choose(line, true);
            else
                parts.view.unchoose();
        });
    }

    return { create };
})();
