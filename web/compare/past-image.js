// SPDX-License-Identifier: BSD-2-Clause
// The bytes of an MZ file past the load image its header sizes (the page
// count and the last page's bytes, ProgramRules.headerLayout's
// sizedLength): DOS loads none of them, so they are no part of the
// program in memory. What they are, where a signature says it: a newer
// executable's header that the offset at 3Ch points to (a DOS stub before
// an NE, LE, LX or PE program), an appended MZ program (an overlay),
// Borland's FBOV overlay, Borland's debug information (its word FB52h),
// or CodeView's ("NB" and two digits, at their start or at the file's
// end, where the last eight bytes point back to them).
//
//   PastImage.phrase(n)                  past File1's load image (not loaded by DOS)
//   PastImage.signature(sample)          what the bytes hold, or null
//   await PastImage.sentence(file, n, start)   the summary's sentence of file n
//
// n counts the files from 0; start is the file offset where the past
// bytes begin, the sized length.
/* global FileBytes, HexText */
'use strict';

const PastImage = (() => {
    const NEW_HEADER_POINTER = 0x3C;
    const SAMPLE_BYTES = 8;
    const NEW_HEADERS = { NE: 2, LE: 2, LX: 2, 'PE\0\0': 4 };

    function phrase(n) {
        return 'past File' + (n + 1) + '\'s load image (not loaded by DOS)';
    }

    const textOf = (bytes, from, length) => String.fromCharCode(...bytes.subarray(from, from + length));
    const codeView = (bytes) => /^NB[0-9]{2}$/.test(textOf(bytes, 0, 4)) ? textOf(bytes, 0, 4) : null;

    // sample: { start, length (the file's), first (the first few past
    // bytes), last (the file's last few), pointer (the offset at 3Ch, or
    // null), pointed (the bytes there, where that lies past the image) }.
    function signature({ start, length, first, last, pointer, pointed }) {
        const named = Object.keys(NEW_HEADERS).find((name) => textOf(pointed, 0, NEW_HEADERS[name]) === name);
        if (named)
            return 'holding ' + (named === 'PE\0\0' ? 'a ' : 'an ') + named.slice(0, 2) + ' header at file offset ' +
                HexText.number(pointer) + ', where the offset at 3Ch points';
        if (textOf(first, 0, 2) === 'MZ')
            return 'beginning with an appended MZ program (an overlay)';
        if (textOf(first, 0, 4) === 'FBOV')
            return 'beginning with a Borland overlay (FBOV)';
        if (first[0] === 0x52 && first[1] === 0xFB)
            return 'beginning with Borland debug information (FB52h)';
        if (codeView(first))
            return 'beginning with CodeView debug information (' + codeView(first) + ')';
        if (length - start >= SAMPLE_BYTES && codeView(last))
            return 'ending with CodeView debug information (' + codeView(last) + ')';
        return null;
    }

    async function sampleOf(file, start) {
        const read = (from, to) => FileBytes.readSlice(file, from, to);
        const [first, last, pointerBytes] = await Promise.all([read(start, start + SAMPLE_BYTES),
            read(Math.max(start, file.size - SAMPLE_BYTES), file.size), read(NEW_HEADER_POINTER, NEW_HEADER_POINTER + 4)]);
        const pointer = pointerBytes.length === 4 ? new DataView(pointerBytes.buffer).getUint32(0, true) : null;
        const pastImage = pointer !== null && pointer >= start && pointer < file.size;
        const pointed = pastImage ? await read(pointer, pointer + 4) : new Uint8Array(0);
        return { start, length: file.size, first, last, pointer, pointed };
    }

    // "25,327 bytes past File1's load image (not loaded by DOS)." and what
    // they hold; '' where there are none.
    async function sentence(file, n, start) {
        if (file.size <= start)
            return '';
        const holding = signature(await sampleOf(file, start));
        const count = file.size - start;
        return count.toLocaleString('en') + (count === 1 ? ' byte ' : ' bytes ') + phrase(n) +
            (holding ? ', ' + holding : '') + '.';
    }

    return { phrase, signature, sentence };
})();
