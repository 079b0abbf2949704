// SPDX-License-Identifier: BSD-2-Clause
// From the name the user typed to the .EXE file that is opened.
#pragma once

#include <cstdio>
#include <string>

namespace vondle {

// The last path component upper-cased (ASCII letters only), cut at its last
// dot, with ".EXE" appended; the directory part stays as typed.
std::string buildProgramName(const std::string& typed);

// Opens `programName`; when no such file exists, the entry of its directory
// that matches the last component without regard to case, as a DOS file
// system would find it. Null when nothing regular can be opened.
std::FILE* openProgram(const std::string& programName);

}  // namespace vondle
