// SPDX-License-Identifier: BSD-2-Clause
// A file slot: a file input that also takes a file dropped on it. A
// dropped folder, or more than one file, is refused with a line of text.
'use strict';

const FileSlots = (() => {
    // Files dropped outside a slot are not opened by the browser instead.
    function guardPage() {
        for (const type of ['dragover', 'drop'])
            document.addEventListener(type, (event) => event.preventDefault());
    }

    // slot: the element that takes drops; input: its file input;
    // say(text): shows a line about the slot ('' clears it).
    function attach(slot, input, say) {
        const name = slot.querySelector('label').textContent;
        slot.addEventListener('dragover', (event) => {
            event.preventDefault();
            event.dataTransfer.dropEffect = 'copy';
            slot.classList.add('dragging');
        });
        slot.addEventListener('dragleave', () => slot.classList.remove('dragging'));
        slot.addEventListener('drop', (event) => {
            event.preventDefault();
            event.stopPropagation();
            slot.classList.remove('dragging');
            const transfer = event.dataTransfer;
            const items = Array.from(transfer.items || []).filter((item) => item.kind === 'file');
            if (transfer.files.length !== 1 || items.length > 1) {
                say('Drop one file on ' + name + '.');
                return;
            }
            const entry = items.length === 1 && items[0].webkitGetAsEntry ? items[0].webkitGetAsEntry() : null;
            if (entry && entry.isDirectory) {
                say('"' + transfer.files[0].name + '" is a folder. ' + name + ' takes a file.');
                return;
            }
            input.files = transfer.files;
            say('');
            input.dispatchEvent(new Event('change', { bubbles: true }));
        });
        // The size is shown as the file is picked; the browser takes it
        // then, so a file changed or deleted later is noticed at Run.
        const note = slot.querySelector('.drop-note');
        input.addEventListener('change', () => {
            say('');
            const file = fileOf(input);
            note.textContent = file ? file.size.toLocaleString('en') + ' bytes' : 'or drop a file here';
        });
    }

    function fileOf(input) {
        return input.files && input.files.length > 0 ? input.files[0] : null;
    }

    return { guardPage, attach, fileOf };
})();
