// SPDX-License-Identifier: BSD-2-Clause
// The one numbering of the Compare tool's addresses: the report's. tresk
// addresses compared offset k as origin + k (mod 2^32), the origin 100h
// where File2 is not MZ (ProgramRules.compareLayout gives it). An MZ
// program's compared offsets are its load image's offsets, which its
// jumps, relocation entries and far pointers count in; every address the
// tool shows is the report's, with the load-image offset beside it where
// the two differ, so that one typed into Go to lands where it was read.
//
//   const numbering = ReportNumbering.create(layout);
//   numbering.addressOf(offset)   '00000100h'
//   numbering.besideOf(offset)    'load-image offset 00000000h', or null
//                                 where the two numberings agree
//   numbering.placeOf(offset)     '00000100h (load-image offset 00000000h)'
//   numbering.offsetOf(address)   the compared offset of a report address
//   numbering.note                what the numbering is and why, or ''
//   numbering.apart               whether the two numberings differ
/* global HexText */
'use strict';

const ReportNumbering = (() => {
    const ADDRESSES = 0x100000000;

    // Addresses are 32 bits wide, as in the report: eight digits always.
    function addressText(address) {
        return HexText.number(address, 8);
    }

    // layout: ProgramRules.compareLayout's answer for the pair.
    function create(layout) {
        const origin = layout.origin;
        // Where neither file is MZ there is no load image, and the note
        // names the file offset.
        const imaged = layout.first.isMz || layout.second.isMz;
        const apart = origin !== 0 && imaged;
        const addressOf = (offset) => addressText((origin + offset) % ADDRESSES >>> 0);
        const besideOf = (offset) => apart ? 'load-image offset ' + addressText(offset >>> 0) : null;
        return {
            apart,
            addressOf,
            besideOf,
            placeOf: (offset) => addressOf(offset) + (apart ? ' (' + besideOf(offset) + ')' : ''),
            offsetOf: (address) => (address - origin) >>> 0,
            note: origin === 0 ? '' : 'addresses as the report gives them: ' + (imaged ? 'load-image' : 'file') +
                ' offset + ' + HexText.number(origin) + ', since File2 is not MZ',
        };
    }

    return { create, addressText };
})();
