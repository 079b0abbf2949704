// SPDX-License-Identifier: BSD-2-Clause
#include "confine.h"

// Hosts without seccomp, and builds that leave it out (the sanitizers make
// system calls of their own that no filter of ours could foresee).
void confineProcess(std::initializer_list<std::FILE*>) {}
