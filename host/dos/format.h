// SPDX-License-Identifier: BSD-2-Clause
// The formatting behind vsnprintf in the DOS build, where no C library is
// linked: the conversions the programs print with, and nothing of floating
// point or locales.
#pragma once

#include <cstdarg>
#include <cstddef>

// C99 vsnprintf's contract: writes at most size-1 characters and a NUL
// (when size > 0) and returns the length of the whole text. Conversions
// d i u x X c s and %; flags - 0 + and space; a width and a precision
// (digits or *); length letters hh h l ll j z t. Any other conversion, or
// a text longer than INT_MAX, returns -1.
int formatText(char* buffer, std::size_t size, const char* format, std::va_list args);
