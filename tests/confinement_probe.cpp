// SPDX-License-Identifier: BSD-2-Clause
// A stand-in for tresk or vondle after it has opened its file: it confines
// itself as they do and then makes the system calls that its first argument
// names. "run" does everything a run of the programs needs and must end
// normally; every other action is a call that no run makes and must end
// the process with SIGSYS.
//
//     confinement_probe ACTION FILE
//     confinement_probe unconfined ACTION FILE
//     confinement_probe load-filter
//
// The second form makes the call without the filter, which tells whether
// this kernel has the call at all: an x86-64 kernel may be built or booted
// without the i386 entry, and then "int $0x80" faults before any filter
// sees it. The third tells whether this system runs seccomp filters at
// all (an emulator such as qemu-user does not): it loads a filter that
// allows everything and prints "filter loaded" or why it could not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "confine.h"
#include "host.h"
#include "output.h"

namespace {

// Reads the file the way the programs do (a block read, a seek back, byte
// reads, the length), asks for memory in every way malloc obtains and
// gives it back, and writes the file's bytes back out with a summary, more
// than the output buffer holds so that writes happen before the end.
[[noreturn]] void runAsThePrograms(std::FILE* input)
{
    std::uint64_t length = fileLength(input);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::size_t got = std::fread(bytes.data(), 1, bytes.size(), input);
    std::fseek(input, 1, SEEK_SET);
    int second = std::getc(input);

    void* small = std::malloc(16383);
    void* large = std::malloc(8u << 20);
    large = std::realloc(large, 32u << 20);
    std::memset(large, 1, 32u << 20);
    std::free(large);
    std::free(small);

    outText(bytes.data(), got);
    outFormat("length %llu, read %zu, second byte %d\n", static_cast<unsigned long long>(length),
              got, second);
    std::fprintf(stderr, "the error stream works\n");
    finish(0);
}

void* anyPage()
{
    static char page[8192];
    return reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(page) + 4095) & ~std::uintptr_t{4095});
}

// The calls only some machines have; false for an action this one lacks.
bool otherEntry(const std::string& action)
{
#if defined(__x86_64__)
    if (action == "i386-entry") {
        // getpid through the 32-bit entry, numbered as on i386.
        long call = 20;
        asm volatile("int $0x80" : "+a"(call) : : "memory");
        return true;
    }
    if (action == "x32-entry") {
        syscall(0x40000000 | SYS_getpid);
        return true;
    }
#elif defined(__i386__)
    if (action == "x86-64-entry") {
        // A far return into the 64-bit code segment (0x33), which an i386
        // program reaches on an x86-64 kernel; there getpid and exit_group
        // through the 64-bit entry (bytes, as this assembler writes 32-bit
        // code only). Let through, they end the process with status 0.
        asm volatile("call 0f\n"
                     "0: popl %%eax\n"
                     "addl $(1f - 0b), %%eax\n"
                     "pushl $0x33\n"
                     "pushl %%eax\n"
                     "lret\n"
                     "1: .byte 0xb8, 0x27, 0, 0, 0, 0x0f, 0x05\n"        // mov $39, %%eax; syscall
                     ".byte 0xb8, 0xe7, 0, 0, 0, 0x31, 0xff, 0x0f, 0x05\n"  // mov $231, %%eax; xor %%edi, %%edi; syscall
                     : : : "eax", "memory");
        return true;
    }
#endif
#if defined(__i386__) || defined(__s390x__)
    if (action == "map-by-record") {
        // The old mmap, whose arguments are a record in memory that no
        // filter can read: a harmless request, still never let through.
        long record[6] = {0, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0};
        syscall(SYS_mmap, record);
        return true;
    }
#endif
    (void)action;
    return false;
}

// Each returns only if the call was let through.
void forbiddenCall(const std::string& action, std::FILE* input, const char* inputName)
{
    struct stat info;
    struct statx status;
    char byte;
    if (action == "open-again")
        (void)!std::fopen(inputName, "rb");
    else if (action == "open-other")
        open("/", O_RDONLY | O_DIRECTORY);
    else if (action == "read-stdin")
        (void)!read(0, &byte, 1);
    else if (action == "write-input")
        (void)!write(fileno(input), "x", 1);
    else if (action == "close-input")
        close(fileno(input));
    else if (action == "stat-path")
        stat("/", &info);
    else if (action == "stat-path-empty-flag")
        fstatat(AT_FDCWD, "/", &info, AT_EMPTY_PATH);
    else if (action == "exec")
        execl("/bin/sh", "sh", "-c", "exit 0", static_cast<char*>(nullptr));
    else if (action == "fork")
        fork();
    else if (action == "socket")
        socket(AF_UNIX, SOCK_STREAM, 0);
    else if (action == "map-executable")
        mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    else if (action == "map-input")
        mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fileno(input), 0);
    else if (action == "make-executable")
        mprotect(anyPage(), 4096, PROT_READ | PROT_EXEC);
    else if (action == "seek-stdin")
        lseek(0, 0, SEEK_CUR);
    else if (action == "stat-stdout")
        fstat(1, &info);
    else if (action == "statx-path")
        statx(AT_FDCWD, "/", AT_EMPTY_PATH, STATX_BASIC_STATS, &status);
    else if (action == "statx-other-flags")
        statx(fileno(input), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &status);
    else if (!otherEntry(action))
        std::exit(2);
}

// Allows every call: whether the system applies filters, not this one.
void loadFilter()
{
    sock_filter allowAll = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    sock_fprog program{1, &allowAll};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        std::printf("no filter: %s\n", std::strerror(errno));
    else
        std::printf("filter loaded\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "load-filter") {
        loadFilter();
        return 0;
    }
    bool unconfined = argc == 4 && std::string(argv[1]) == "unconfined";
    if (argc != 3 && !unconfined)
        return 2;
    std::string action = argv[argc - 2];
    const char* inputName = argv[argc - 1];
    startOutput("confinement_probe");
    std::FILE* input = openRegularFile(inputName);
    if (!input)
        return 3;
    if (!unconfined)
        confineProcess({input});

    if (action == "run")
        runAsThePrograms(input);
    forbiddenCall(action, input, inputName);
    outString("the call was allowed\n");
    finish(0);
}
