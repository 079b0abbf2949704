// SPDX-License-Identifier: BSD-2-Clause
// The files picked for a run, each with as many of its first bytes as the
// programs' rules need to place it, and a header as vondle reads it.
/* global FileBytes, FileSlots, ProgramRules */
'use strict';

const PickedFiles = (() => {
    // Each file's first bytes, as many as the rules of both programs need
    // to place the files (a header's relocation table is read for its picture).
    const HEAD_BYTES = 32;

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

    return { gather, headerLayoutOf };
})();
