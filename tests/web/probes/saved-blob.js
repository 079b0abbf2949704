// SPDX-License-Identifier: BSD-2-Clause
// The bytes of the last Blob the page handed the browser to save (as
// pageWatch saw it), or null.
'use strict';

function savedBlob(done) {
    const blobs = window.__probe.blobs;
    if (blobs.length === 0)
        return done(null);
    const reader = new FileReader();
    reader.onload = () => done(Array.from(new Uint8Array(reader.result)));
    reader.readAsArrayBuffer(blobs[blobs.length - 1]);
}
