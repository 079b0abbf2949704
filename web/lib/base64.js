// SPDX-License-Identifier: BSD-2-Clause
// The bytes of a base64 text, as programs.js carries each WebAssembly
// module: the page's own two and, in the worker, the program's.
'use strict';

const Base64 = (() => {
    function decode(text) {
        const binary = atob(text);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i)
            bytes[i] = binary.charCodeAt(i);
        return bytes;
    }

    return { decode };
})();
