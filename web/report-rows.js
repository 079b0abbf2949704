// SPDX-License-Identifier: BSD-2-Clause
// The rows of a tresk report, read from the report's bytes however long it
// is (the view of its text shows a part of a long one): the line of the
// first row and each row's address. The rows follow the heading's dashes
// one a line, "%5lXh    %02Xh    %02Xh", so row n is line firstLine + n.
'use strict';

const ReportRows = (() => {
    const DASHES = '-------  -----  -----\n';
    const LINE_FEED = 0x0A;

    function hexDigit(byte) {
        if (byte >= 0x30 && byte <= 0x39)
            return byte - 0x30;
        if (byte >= 0x41 && byte <= 0x46)
            return byte - 0x41 + 10;
        return -1;
    }

    // Where the heading's dashes end, and the line they are on; null when
    // the report has none (no byte differs, or it is no tresk report).
    function heading(bytes) {
        const dashes = Uint8Array.from(DASHES, (character) => character.charCodeAt(0));
        for (let at = bytes.indexOf(dashes[0]); at >= 0; at = bytes.indexOf(dashes[0], at + 1)) {
            if ((at === 0 || bytes[at - 1] === LINE_FEED) && dashes.every((byte, k) => bytes[at + k] === byte)) {
                let line = 0;
                for (let k = bytes.indexOf(LINE_FEED); k >= 0 && k < at; k = bytes.indexOf(LINE_FEED, k + 1))
                    ++line;
                return { end: at + dashes.length, line };
            }
        }
        return null;
    }

    // The address of the row at bytes[at], and where its line ends; null
    // for a line that is no row (the closing line).
    function rowAt(bytes, at) {
        let k = at;
        while (bytes[k] === 0x20)
            ++k;
        let address = 0;
        let digits = 0;
        for (let digit = hexDigit(bytes[k]); digit >= 0; digit = hexDigit(bytes[++k])) {
            address = address * 16 + digit;
            ++digits;
        }
        const end = bytes.indexOf(LINE_FEED, k);
        if (digits === 0 || bytes[k] !== 0x68 || end - k !== 15)
            return null;
        return { address, end };
    }

    // The addresses are gathered in a typed array that doubles as it
    // fills: a report of millions of rows holds 8 bytes a row here.
    function parse(bytes) {
        const found = heading(bytes);
        let addresses = new Float64Array(1024);
        let count = 0;
        for (let at = found ? found.end : bytes.length; at < bytes.length;) {
            const row = rowAt(bytes, at);
            if (!row)
                break;
            if (count === addresses.length) {
                const larger = new Float64Array(2 * count);
                larger.set(addresses);
                addresses = larger;
            }
            addresses[count++] = row.address;
            at = row.end + 1;
        }
        return { firstLine: found ? found.line + 1 : 0, addresses: addresses.subarray(0, count) };
    }

    return { parse };
})();
