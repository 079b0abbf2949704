// SPDX-License-Identifier: BSD-2-Clause
// The rows of a tresk report, read from the report's bytes however long it
// is (the view of its text shows a part of a long one): the line of the
// first row, and each row's address and its two bytes. The rows follow
// the heading's dashes one a line, "%5lXh    %02Xh    %02Xh", so row n is
// line firstLine + n. The one reader of the report: the difference map
// and the byte view both read its rows from here.
'use strict';

const TreskReport = (() => {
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

    function byteAt(bytes, at) {
        return hexDigit(bytes[at]) * 16 + hexDigit(bytes[at + 1]);
    }

    // The address of the row at bytes[at], its two bytes, and where its
    // line ends; null for a line that is no row (the closing line).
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
        return { address, first: byteAt(bytes, k + 5), second: byteAt(bytes, k + 12), end };
    }

    // A typed array's copy of twice its length, the values kept.
    function doubled(values) {
        const larger = new values.constructor(2 * values.length);
        larger.set(values);
        return larger;
    }

    // The rows are gathered in typed arrays that double as they fill: a
    // report of millions of rows holds 10 bytes a row here.
    function parse(bytes) {
        const found = heading(bytes);
        let addresses = new Float64Array(1024);
        let firsts = new Uint8Array(1024);
        let seconds = new Uint8Array(1024);
        let count = 0;
        for (let at = found ? found.end : bytes.length; at < bytes.length;) {
            const row = rowAt(bytes, at);
            if (!row)
                break;
            if (count === addresses.length) {
                addresses = doubled(addresses);
                firsts = doubled(firsts);
                seconds = doubled(seconds);
            }
            addresses[count] = row.address;
            firsts[count] = row.first;
            seconds[count] = row.second;
            ++count;
            at = row.end + 1;
        }
        return {
            firstLine: found ? found.line + 1 : 0,
            addresses: addresses.subarray(0, count),
            first: firsts.subarray(0, count),
            second: seconds.subarray(0, count),
        };
    }

    return { parse };
})();
