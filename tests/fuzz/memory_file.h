// SPDX-License-Identifier: BSD-2-Clause
// Fuzz input handed to the code under test as a real open file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

// A read-only stream on an anonymous in-memory file holding `bytes`,
// positioned at its start; aborts if the host cannot make one. Unlike an
// fmemopen stream it behaves as a regular file does: fstat gives its
// length, and a seek past the end succeeds and then reads end of file,
// which the relocation listing and the cursor set-up both rely on.
std::FILE* openMemoryFile(std::string_view bytes);
