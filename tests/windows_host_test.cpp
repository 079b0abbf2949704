// SPDX-License-Identifier: BSD-2-Clause
// The Windows host layer and name rule, run as a Windows program (under
// wine on a build machine). Self-contained: no test framework is built for
// the target. Started with the single argument "*", which must arrive as
// typed, not expanded into file names.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <windows.h>

#include "host.h"
#include "name_rule.h"

namespace {

int failures = 0;

void check(bool good, const std::string& what)
{
    if (!good) {
        std::printf("FAILED: %s\n", what.c_str());
        ++failures;
    }
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readAll(std::FILE* stream)
{
    std::string bytes;
    int c;
    while ((c = std::getc(stream)) != EOF)
        bytes.push_back(static_cast<char>(c));
    return bytes;
}

void checkNameRule()
{
    struct Case {
        const char* typed;
        const char* programName;
    };
    const Case cases[] = {
        {"prog", "PROG.EXE"},
        {"tools.new\\prog", "tools.new\\PROG.EXE"},
        {"tools.new/prog", "tools.new/PROG.EXE"},
        {"dos\\tools/prog.com", "dos\\tools/PROG.EXE"},
        {"a:prog.com", "a:PROG.EXE"},
        {"c:\\dos.x\\Prog.Exe", "c:\\dos.x\\PROG.EXE"},
    };
    for (const Case& c : cases) {
        std::string built = buildProgramName(c.typed);
        check(built == c.programName,
              std::string("name rule: ") + c.typed + " gave " + built);
    }
}

void checkDevicesAndDirectories(const std::string& dir)
{
    const std::string names[] = {"NUL", "nul", "CON", "NUL.EXE", "con.exe", dir + "\\NUL",
                                 dir, dir + "\\", "C:\\"};
    for (const std::string& name : names) {
        std::FILE* stream = openRegularFile(name.c_str());
        check(stream == nullptr, "opened a non-regular file: " + name);
        if (stream)
            std::fclose(stream);
    }
    check(!pathIsMissing(dir.c_str()), "a directory counted as missing");
    check(pathIsMissing((dir + "\\NOSUCH.EXE").c_str()), "a missing file counted as present");
}

void checkBinaryRead(const std::string& dir)
{
    // CR LF, a lone LF and the DOS end-of-file mark must all come through.
    const std::string bytes("MZ\r\n\x1A\n\r\0end", 11);
    std::string path = dir + "\\bytes.bin";
    writeFile(path, bytes);
    std::FILE* stream = openRegularFile(path.c_str());
    check(stream != nullptr, "a regular file did not open");
    if (!stream)
        return;
    check(fileLength(stream) == bytes.size(), "length of a small file");
    check(readAll(stream) == bytes, "bytes read differ from bytes stored");
    std::fclose(stream);
}

void checkUpperCasedNameOpens(const std::string& dir)
{
    writeFile(dir + "\\prog.exe", "MZ");
    std::FILE* stream = openProgram(buildProgramName(dir + "\\prog"));
    check(stream != nullptr, "PROG.EXE did not open prog.exe");
    if (stream)
        std::fclose(stream);
}

void checkLengthBeyond4GiB(const std::string& dir)
{
    std::string path = dir + "\\large.bin";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    check(file != INVALID_HANDLE_VALUE, "cannot create the large file");
    if (file == INVALID_HANDLE_VALUE)
        return;
    // Sparse, so that no disk space is spent on it.
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = 0x100000005LL;
    bool extended = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    check(extended, "cannot extend the large file");
    if (!extended)
        return;
    std::FILE* stream = openRegularFile(path.c_str());
    check(stream != nullptr, "the large file did not open");
    if (!stream)
        return;
    std::getc(stream);
    check(fileLength(stream) == 0x100000005ULL, "length of a file beyond 4 GiB");
    check(std::ftell(stream) == 1, "taking the length moved the read position");
    std::fclose(stream);
}

}  // namespace

int main(int argc, char** argv)
{
    check(argc == 2 && std::strcmp(argv[1], "*") == 0,
          "the argument \"*\" did not arrive as typed");

    std::filesystem::path scratch =
        std::filesystem::temp_directory_path() /
        ("dravelin-host-test-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(scratch);
    std::string dir = scratch.string();

    checkNameRule();
    checkDevicesAndDirectories(dir);
    checkBinaryRead(dir);
    checkUpperCasedNameOpens(dir);
    checkLengthBeyond4GiB(dir);

    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    if (failures == 0)
        std::printf("all host checks passed\n");
    return failures == 0 ? 0 : 1;
}
