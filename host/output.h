// SPDX-License-Identifier: BSD-2-Clause
// Everything a program prints goes through one buffer on standard output,
// so that a report of millions of rows leaves in a few large writes and a
// write that fails is never mistaken for a finished run.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Bytes gathered before a write. A DOS build has one 64 KiB segment for
// everything and sets a smaller one.
#ifndef DRAVELIN_OUTPUT_BUFFER_SIZE
#define DRAVELIN_OUTPUT_BUFFER_SIZE 65536
#endif
inline constexpr std::size_t kOutputBufferSize = DRAVELIN_OUTPUT_BUFFER_SIZE;

// A line that outFormat formats in place; a longer one is formatted into
// memory obtained for it.
inline constexpr std::size_t kOutputLineSize = 512;

// Called first: names the program in the one error-stream message.
void startOutput(const char* programName);

// For tests and fuzz targets: from now on output is appended to *capture
// instead of written; null returns to standard output.
void captureOutput(std::string* capture);

void outText(const char* text, std::size_t length);
void outString(const char* text);
void outFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// outFormat of the arguments `values` holds, for a routine of printf's form.
void outFormatList(const char* format, std::va_list values) __attribute__((format(printf, 1, 0)));

// Room for `needed` bytes to be written in place, then `outCommit` of the
// number actually written; no more than kOutputReserveMax at a time.
inline constexpr std::size_t kOutputReserveMax = 256;
char* outReserve(std::size_t needed);
void outCommit(std::size_t used);

// Hands everything buffered to standard output; ends the process with
// status 1 (and one line on the error stream) if it cannot be written.
void outFlush();

// Flushes, checks that all output reached its destination, and exits.
[[noreturn]] void finish(int status);
