// SPDX-License-Identifier: BSD-2-Clause
// The comparison of two cursors in lockstep and its difference report.
#pragma once

#include <cstdint>

#include "file_cursor.h"

namespace tresk {

// Writes the heading at the first differing pair, a row wherever the
// difference (second byte minus first) changes, and a closing line when one
// file has fewer comparable bytes. Identical files print nothing.
void compareFiles(FileCursor& first, FileCursor& second, std::uint32_t displayOrigin);

}  // namespace tresk
