// SPDX-License-Identifier: BSD-2-Clause
#include "confine.h"

#include <fcntl.h>
#include <seccomp.h>
#include <sys/mman.h>

namespace {

// Set when a rule could not be added: such a filter would kill a run that
// does nothing wrong, so it is not loaded.
bool ruleFailed = false;

template <typename... Conditions>
void allow(scmp_filter_ctx filter, int call, Conditions... conditions)
{
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, sizeof...(conditions), conditions...) != 0)
        ruleFailed = true;
}

// Spelled out rather than with SCMP_A0 and its kin, which are C compound literals.
scmp_arg_cmp argumentIs(unsigned int argument, scmp_datum_t value)
{
    return scmp_arg_cmp{argument, SCMP_CMP_EQ, value, 0};
}

// Argument `argument` with the bits of `mask` set exactly as in `value`.
scmp_arg_cmp argumentBits(unsigned int argument, scmp_datum_t mask, scmp_datum_t value)
{
    return scmp_arg_cmp{argument, SCMP_CMP_MASKED_EQ, mask, value};
}

scmp_arg_cmp descriptorIs(int fd) { return argumentIs(0, static_cast<scmp_datum_t>(fd)); }

void allowReadingInput(scmp_filter_ctx filter, int fd)
{
    allow(filter, SCMP_SYS(read), descriptorIs(fd));
    // Positioning: the header skip, the relocation table, and stdio giving
    // back unread buffered bytes when the process exits.
    allow(filter, SCMP_SYS(lseek), descriptorIs(fd));
    // The file's length, and stdio sizing its buffer; glibc asks the kernel
    // through fstatat with an empty path.
    allow(filter, SCMP_SYS(fstat), descriptorIs(fd));
    allow(filter, SCMP_SYS(newfstatat), descriptorIs(fd), argumentIs(3, AT_EMPTY_PATH));
}

void allowOutput(scmp_filter_ctx filter)
{
    allow(filter, SCMP_SYS(write), descriptorIs(1));
    allow(filter, SCMP_SYS(write), descriptorIs(2));
    // The last step of a run closes standard output, to learn whether the
    // bytes written really reached their file.
    allow(filter, SCMP_SYS(close), descriptorIs(1));
}

void allowMemory(scmp_filter_ctx filter)
{
    allow(filter, SCMP_SYS(brk));
    // Large blocks come as anonymous mappings; none is ever executable.
    allow(filter, SCMP_SYS(mmap), argumentBits(2, PROT_EXEC, 0),
          argumentBits(3, MAP_ANONYMOUS, MAP_ANONYMOUS));
    allow(filter, SCMP_SYS(mremap));
    allow(filter, SCMP_SYS(munmap));
}

}  // namespace

void confineProcess(std::initializer_list<std::FILE*> inputs)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter)
        return;
    // A call made through another architecture's entry (int 0x80 on x86-64)
    // would slip past rules written for the native numbers.
    if (seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) != 0)
        ruleFailed = true;
    for (std::FILE* input : inputs)
        allowReadingInput(filter, fileno(input));
    allowOutput(filter);
    allowMemory(filter);
    allow(filter, SCMP_SYS(exit_group));
    // A kernel that refuses the filter leaves the program running as it
    // always ran; the filter guards against a fault of the program, and its
    // output must not depend on the kernel.
    if (!ruleFailed)
        seccomp_load(filter);
    seccomp_release(filter);
}
