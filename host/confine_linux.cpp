// SPDX-License-Identifier: BSD-2-Clause
// The seccomp filter, one for every Linux architecture. glibc reaches one
// operation through different calls on different machines: a seek is
// lseek, or _llseek on 32-bit ones; a file's length is fstat, fstat64,
// newfstatat, fstatat64 or statx; memory is mmap or mmap2. So each
// operation the run needs allows its whole family, every member with the
// same limits, and a call this architecture does not have is passed over.
#include "confine.h"

#include <cstdint>
#include <fcntl.h>
#include <malloc.h>
#include <seccomp.h>
#include <sys/mman.h>

namespace {

// Set when a rule could not be added: such a filter would kill a run that
// does nothing wrong, so it is not loaded.
bool ruleFailed = false;

// The call's number here, or a negative one where this architecture lacks
// it (libseccomp's pseudo numbers, and __NR_SCMP_ERROR for a name it does
// not know at all).
int callNumber(const char* name) { return seccomp_syscall_resolve_name(name); }

template <typename... Conditions>
void allow(scmp_filter_ctx filter, const char* name, Conditions... conditions)
{
    int call = callNumber(name);
    if (call < 0)
        return;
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

// Flags are an int: the kernel reads 32 bits of their register, and so
// does a check of them (the only width there is on 32-bit machines).
constexpr scmp_datum_t kFlagWord = 0xFFFFFFFF;

void allowReadingInput(scmp_filter_ctx filter, int fd)
{
    allow(filter, "read", descriptorIs(fd));
    // Positioning: the header skip, the relocation table, and stdio giving
    // back unread buffered bytes when the process exits.
    allow(filter, "lseek", descriptorIs(fd));
    allow(filter, "_llseek", descriptorIs(fd));
    // The file's length, and stdio sizing its buffer. glibc asks the kernel
    // through the path forms with an empty path and AT_EMPTY_PATH, and
    // statx adds AT_NO_AUTOMOUNT. seccomp cannot read the path, so these
    // rules hold the descriptor and the flags: relative to one of our
    // regular files a non-empty relative path fails (ENOTDIR), and no form
    // may start from the working folder (AT_FDCWD). An absolute path could
    // still name another file, of which the call would tell only what
    // stat tells, never its bytes.
    allow(filter, "fstat", descriptorIs(fd));
    allow(filter, "fstat64", descriptorIs(fd));
    allow(filter, "newfstatat", descriptorIs(fd), argumentIs(3, AT_EMPTY_PATH));
    allow(filter, "fstatat64", descriptorIs(fd), argumentIs(3, AT_EMPTY_PATH));
    allow(filter, "statx", descriptorIs(fd),
          argumentBits(2, kFlagWord & ~scmp_datum_t{AT_NO_AUTOMOUNT}, AT_EMPTY_PATH));
}

void allowOutput(scmp_filter_ctx filter)
{
    allow(filter, "write", descriptorIs(1));
    allow(filter, "write", descriptorIs(2));
    // The last step of a run closes standard output, to learn whether the
    // bytes written really reached their file.
    allow(filter, "close", descriptorIs(1));
}

// Where the call named mmap reads its arguments from a record in memory
// (old_mmap), a filter, which sees only registers, cannot hold them.
bool mmapTakesARecord()
{
    std::uint32_t arch = seccomp_arch_native();
    return arch == SCMP_ARCH_X86 || arch == SCMP_ARCH_S390 || arch == SCMP_ARCH_S390X;
}

void allowMapping(scmp_filter_ctx filter, const char* name)
{
    allow(filter, name, argumentBits(2, PROT_EXEC, 0), argumentBits(3, MAP_ANONYMOUS, MAP_ANONYMOUS));
}

void allowMemory(scmp_filter_ctx filter)
{
    allow(filter, "brk");
    // Large blocks come as anonymous mappings; none is ever executable.
    // mmap2 (32-bit machines) takes mmap's arguments, its offset in pages.
    allowMapping(filter, "mmap2");
    if (!mmapTakesARecord()) {
        allowMapping(filter, "mmap");
    } else if (callNumber("mmap2") < 0) {
        // The record form is the only mapping call here (s390x): none is
        // allowed, and malloc is told to take every block from brk. (Only
        // when brk fails does malloc still try a mapping, which then ends
        // the process, as a run out of memory would end anyway.)
        if (mallopt(M_MMAP_MAX, 0) != 1)
            ruleFailed = true;
    }
    allow(filter, "mremap");
    allow(filter, "munmap");
}

}  // namespace

void confineProcess(std::initializer_list<std::FILE*> inputs)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter)
        return;
    // The filter holds rules for this architecture's numbers only. A call
    // made through another architecture's entry (int 0x80 on x86-64; a far
    // jump to 64-bit code from an i386 program on an x86-64 kernel) would
    // slip past them, so it ends the process.
    if (seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) != 0)
        ruleFailed = true;
    for (std::FILE* input : inputs)
        allowReadingInput(filter, fileno(input));
    allowOutput(filter);
    allowMemory(filter);
    allow(filter, "exit_group");
    allow(filter, "exit");
    // A kernel that refuses the filter leaves the program running as it
    // always ran; the filter guards against a fault of the program, and its
    // output must not depend on the kernel.
    if (!ruleFailed)
        seccomp_load(filter);
    seccomp_release(filter);
}
