// SPDX-License-Identifier: BSD-2-Clause
// A stand-in for tresk or vondle after it has opened its file: it confines
// itself as they do and then makes the system calls that its first argument
// names. "run" does everything a run of the programs needs and must end
// normally; every other action is a call that no run makes and must end
// the process with SIGSYS.
//
//     confinement_probe ACTION FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// Each returns only if the call was let through.
void forbiddenCall(const std::string& action, std::FILE* input, const char* inputName)
{
    struct stat info;
    char byte;
    if (action == "open-again")
        std::fopen(inputName, "rb");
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
    else
        std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    startOutput("confinement_probe");
    std::FILE* input = openRegularFile(argv[2]);
    if (!input)
        return 3;
    confineProcess({input});

    std::string action = argv[1];
    if (action == "run")
        runAsThePrograms(input);
    forbiddenCall(action, input, argv[2]);
    outString("the call was allowed\n");
    finish(0);
}
