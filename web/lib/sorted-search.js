// SPDX-License-Identifier: BSD-2-Clause
// A search of increasing values (a typed array or a list), which the byte
// views, the blocks and the relocation tables all make of their tables.
'use strict';

const SortedSearch = (() => {
    // The index of the last of the values at or before value, or -1.
    function lastAtOrBefore(values, value) {
        let low = 0;
        let high = values.length;
        while (low < high) {
            const middle = Math.floor((low + high) / 2);
            if (values[middle] <= value)
                low = middle + 1;
            else
                high = middle;
        }
        return low - 1;
    }

    return { lastAtOrBefore };
})();
