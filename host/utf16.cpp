// SPDX-License-Identifier: BSD-2-Clause
#include "utf16.h"

namespace {

// Converts text between UTF-16 units and UTF-8 bytes, putting U+FFFD wherever the input is
// malformed instead of failing. One direction joins surrogate pairs and encodes each character;
// the other decodes one sequence at a time and splits characters above U+FFFF into pairs. The
// decoder also serves the search for an unfinished sequence at the end of a block, so both apply
// the same rules of well-formedness.
constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Does not check `code`: the caller must already have replaced lone surrogates. U+20AC, for
// example, becomes E2 82 AC.
void appendUtf8(std::string& bytes, char32_t code)
{
    auto push = [&](char32_t value) { bytes.push_back(static_cast<char>(value)); };
    if (code < 0x80) {
        push(code);
    } else if (code < 0x800) {
        push(0xC0 | code >> 6);
        push(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        push(0xE0 | code >> 12);
        push(0x80 | (code >> 6 & 0x3F));
        push(0x80 | (code & 0x3F));
    } else {
        push(0xF0 | code >> 18);
        push(0x80 | (code >> 12 & 0x3F));
        push(0x80 | (code >> 6 & 0x3F));
        push(0x80 | (code & 0x3F));
    }
}

// The sequence that begins at bytes[start]: the bytes it needs in all (0
// when none begins there), how many of them are present and well formed,
// and, when all are, the character.
struct Sequence {
    std::size_t length;
    std::size_t formed;
    char32_t code;
};

// `start` must lie inside `bytes`, as the lead byte is read without a check.
Sequence readSequence(std::string_view bytes, std::size_t start)
{
    unsigned char lead = static_cast<unsigned char>(bytes[start]);
    if (lead < 0x80)
        return {1, 1, lead};
    // 80h to BFh only continue a sequence, C0h and C1h could begin only overlong forms, and F5h
    // upwards would pass U+10FFFF.
    std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0)
        return {0, 0, 0};
    char32_t code = lead & (0x7F >> length);
    // The second byte's range rules out overlong forms, surrogates and
    // anything past U+10FFFF; the later ones are always 80h to BFh.
    unsigned char lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    std::size_t formed = 1;
    // Stops before the first byte that does not fit, leaving it to be read as a lead byte of its
    // own.
    for (; formed < length && start + formed < bytes.size(); ++formed) {
        unsigned char next = static_cast<unsigned char>(bytes[start + formed]);
        if (next < (formed == 1 ? lowest : 0x80) || next > (formed == 1 ? highest : 0xBF))
            break;
        code = code << 6 | (next & 0x3F);
    }
    return {length, formed, code};
}

}  // namespace

std::string utf8FromUtf16(std::wstring_view units)
{
    std::string bytes;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t unit = static_cast<char16_t>(units[i]);
        // At the last unit 0 stands in, which is no low surrogate, so a high one there counts as
        // unpaired.
        char32_t next = i + 1 < units.size() ? static_cast<char16_t>(units[i + 1]) : 0;
        if (isHighSurrogate(unit) && isLowSurrogate(next)) {
            // D83Dh DE00h gives 10000h + F400h + 200h = 1F600h.
            appendUtf8(bytes, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUtf8(bytes, kReplacement);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

std::wstring utf16FromUtf8(std::string_view bytes)
{
    std::wstring units;
    std::size_t i = 0;
    while (i < bytes.size()) {
        Sequence sequence = readSequence(bytes, i);
        if (sequence.length == 0 || sequence.formed < sequence.length) {
            units.push_back(static_cast<wchar_t>(kReplacement));
            // Must advance by at least 1 or the loop would never end. E2 82 41 gives one U+FFFD
            // for the first two bytes, then 'A'.
            i += sequence.formed > 0 ? sequence.formed : 1;
            continue;
        }
        if (sequence.code < 0x10000) {
            units.push_back(static_cast<wchar_t>(sequence.code));
        } else {
            units.push_back(static_cast<wchar_t>(0xD800 + ((sequence.code - 0x10000) >> 10)));
            units.push_back(static_cast<wchar_t>(0xDC00 + ((sequence.code - 0x10000) & 0x3FF)));
        }
        i += sequence.length;
    }
    return units;
}

std::size_t utf8CompleteLength(std::string_view bytes)
{
    // A sequence is at most 4 bytes long, so an unfinished one begins
    // within the last 3.
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        std::size_t start = bytes.size() - back;
        Sequence sequence = readSequence(bytes, start);
        // Only a sequence cut off by the end is held back; a malformed one counts as complete,
        // since further bytes cannot mend it. After E2 82 at the end, the result is the size less
        // 2.
        if (sequence.length > back && sequence.formed == back)
            return start;
    }
    return bytes.size();
}
