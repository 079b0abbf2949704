// SPDX-License-Identifier: BSD-2-Clause
// Records the size of every read of a Blob's bytes the page makes from
// here on, in window.__reads.
'use strict';

function blobReads() {
    const reads = window.__reads = [];
    for (const name of ['arrayBuffer', 'text', 'stream']) {
        const original = Blob.prototype[name];
        Blob.prototype[name] = function () {
            reads.push(this.size);
            return original.apply(this, arguments);
        };
    }
    const readAs = FileReader.prototype.readAsArrayBuffer;
    FileReader.prototype.readAsArrayBuffer = function (blob) {
        reads.push(blob.size);
        return readAs.apply(this, arguments);
    };
}
