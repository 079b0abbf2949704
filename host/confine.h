// SPDX-License-Identifier: BSD-2-Clause
// Confinement of a program once it has opened its files. From then on it
// needs the system only to read and seek those files, take their lengths,
// write standard output and the error stream, obtain and release memory,
// and exit; a fault that tries anything else, such as a crafted file
// steering the program into opening, running or sending something, ends
// the process at once.
#pragma once

#include <cstdio>
#include <initializer_list>

// Restricts the process to the system calls above, with `inputs` as the
// only files it may read. Where the host offers no such confinement (or the
// build leaves it out, or the kernel refuses the filter) the run goes on as
// before: the report is the same either way.
void confineProcess(std::initializer_list<std::FILE*> inputs);
