// SPDX-License-Identifier: BSD-2-Clause
#include "options.h"

#include <optional>

#include "origin_value.h"

namespace tresk {

OptionReading readOptions(const char* const* words, int count, bool secondIsMz)
{
    // Against an executable, addresses are offsets into its load image.
    OptionReading reading{count <= kMaxOptionWords, -1, secondIsMz ? 0 : kComOrigin};
    // Going leftwards, each value overwrites the one before: -H100 -H200 leaves 0x100. With too
    // many words, runs starts false and no word is read.
    for (int place = count - 1; reading.runs && place >= 0; --place) {
        const char* option = words[place];
        if (option[0] != '-') {
            reading.runs = false;
            break;
        }
        // For a lone "-" this is the terminating null, which ends up reported as invalid.
        unsigned char letter = static_cast<unsigned char>(option[1]);
        if (letter >= 'a' && letter <= 'z')
            letter = static_cast<unsigned char>(letter - 'a' + 'A');
        if (letter != 'H') {
            reading.runs = false;
            reading.invalidPlace = place;
            break;
        }
        // A -H without a value keeps the origin so far: -H200 -H leaves 0x200.
        if (std::optional<std::uint32_t> value = readOriginValue(option + 2))
            reading.displayOrigin = *value;
    }
    return reading;
}

}  // namespace tresk
