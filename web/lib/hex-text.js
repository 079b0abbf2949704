// SPDX-License-Identifier: BSD-2-Clause
// Numbers as the programs' reports write them: upper-case hex digits,
// padded to a width, most with a trailing h; a far pointer as SSSS:OOOO.
// Every view of the page writes its numbers through these, so that an
// address reads the same in the report, the grids and the pictures.
'use strict';

const HexText = (() => {
    // value's hex digits, at least width of them (none pads nothing).
    function digits(value, width = 0) {
        return value.toString(16).toUpperCase().padStart(width, '0');
    }

    // value as the reports write a number: its digits and an h.
    function number(value, width = 0) {
        return digits(value, width) + 'h';
    }

    function farPointer(segment, offset) {
        return digits(segment, 4) + ':' + digits(offset, 4);
    }

    // A byte as a character of `hexdump -C`'s right-hand column.
    function characterOf(byte) {
        return byte >= 0x20 && byte < 0x7F ? String.fromCharCode(byte) : '.';
    }

    return { digits, number, farPointer, characterOf };
})();
