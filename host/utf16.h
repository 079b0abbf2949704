// SPDX-License-Identifier: BSD-2-Clause
// Between the UTF-16 of Windows's wide calls and the UTF-8 the programs
// work in, as they do on every other host. A Windows wchar_t is one UTF-16
// unit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A unit of a surrogate pair without its partner, which a Windows name may
// hold but UTF-8 cannot, becomes U+FFFD.
std::string utf8FromUtf16(std::wstring_view units);

// Each stretch of bytes that begins no well-formed sequence (shortest form,
// no surrogate, nothing above U+10FFFF) becomes one U+FFFD.
std::wstring utf16FromUtf8(std::string_view bytes);

// How many of `bytes` end on a character's boundary: all of them but a
// sequence at the end that bytes still to come may complete.
std::size_t utf8CompleteLength(std::string_view bytes);
