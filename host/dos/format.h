// SPDX-License-Identifier: BSD-2-Clause
// The formatting behind vsnprintf in the DOS build, where no C library is
// linked: the conversions the programs print with, and nothing of floating
// point or locales.
#pragma once

#include <cstdarg>
#include <cstddef>

// C99 vsnprintf's contract: writes at most size-1 characters and a NUL
// (when size > 0) and returns the length of the whole text. Only what the
// programs' formats hold: conversions d i u X s, flags - and 0, a width in
// digits, length letters l and ll (PRIX64 and PRIu64 on either model).
// Any other conversion returns -1.
int formatText(char* buffer, std::size_t size, const char* format, std::va_list args);
