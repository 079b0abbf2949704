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
#include "utf16.h"

namespace {

using vondle::buildProgramName;
using vondle::openProgram;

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

// Bytes as text for a failure's line: printable ASCII, the rest in hex.
std::string shown(const std::string& bytes)
{
    std::string text;
    char hex[5];
    for (unsigned char c : bytes) {
        if (c >= ' ' && c < 0x7F) {
            text.push_back(static_cast<char>(c));
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    return text;
}

std::string shown(const std::wstring& units)
{
    std::string text;
    char hex[8];
    for (wchar_t unit : units) {
        std::snprintf(hex, sizeof hex, "<%04X>", static_cast<unsigned>(unit));
        text += hex;
    }
    return text;
}

void checkConversions()
{
    // Both ways: every length of sequence, at the ends of its range.
    struct Pair {
        std::wstring units;
        std::string bytes;
    };
    const Pair pairs[] = {
        {L"", ""},
        {L"A\x7F", "A\x7F"},
        {L"\x80\x07FF", "\xC2\x80\xDF\xBF"},
        {L"\x0800\xFFFF", "\xE0\xA0\x80\xEF\xBF\xBF"},
        {L"\xD7FF\xE000", "\xED\x9F\xBF\xEE\x80\x80"},
        {L"\U00010000\U0001F41E\U0010FFFF", "\xF0\x90\x80\x80\xF0\x9F\x90\x9E\xF4\x8F\xBF\xBF"},
    };
    for (const Pair& pair : pairs) {
        check(utf8FromUtf16(pair.units) == pair.bytes, "UTF-8 of " + shown(pair.units));
        check(utf16FromUtf8(pair.bytes) == pair.units, "UTF-16 of " + shown(pair.bytes));
    }

    // A unit of a pair alone, or the pair's units the wrong way round.
    const Pair lone[] = {
        {L"\xD800", "\xEF\xBF\xBD"},
        {L"\xDFFF" L"a", "\xEF\xBF\xBD" "a"},
        {L"a\xDBFF", "a\xEF\xBF\xBD"},
        {L"\xDC1E\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {L"\xD83D\xD83D\xDC1E", "\xEF\xBF\xBD\xF0\x9F\x90\x9E"},
    };
    for (const Pair& pair : lone)
        check(utf8FromUtf16(pair.units) == pair.bytes, "UTF-8 of " + shown(pair.units));

    // Bytes that are no UTF-8: one U+FFFD for each stretch that begins no
    // character (overlong forms, surrogates, past U+10FFFF, cut short).
    const Pair malformed[] = {
        {L"\xFFFD\xFFFD", "\xC0\x80"},
        {L"\xFFFD\xFFFD\xFFFD", "\xE0\x80\x80"},
        {L"\xFFFD\xFFFD\xFFFD", "\xED\xA0\x80"},
        {L"\xFFFD\xFFFD\xFFFD\xFFFD", "\xF4\x90\x80\x80"},
        {L"\xFFFD" L"A", "\xE2\x82" "A"},
        {L"a\xFFFD", "a\xF0\x9F\x90"},
        {L"\xFFFD\xFFFD", "\xFF\x80"},
    };
    for (const Pair& pair : malformed)
        check(utf16FromUtf8(pair.bytes) == pair.units, "UTF-16 of " + shown(pair.bytes));

    // Where a write to the console stops: before a character that the
    // next bytes may finish, never before bytes that no byte can mend.
    struct Cut {
        std::string bytes;
        std::size_t complete;
    };
    const Cut cuts[] = {
        {"", 0},
        {"abc", 3},
        {"ab\xD0", 2},
        {"ab\xE2\x82", 2},
        {"\xF0\x9F\x90", 0},
        {"\xF0\x9F\x90\x9E", 4},
        {"ab\xC3\xA9", 4},
        {"a\xFF", 2},
        {"a\x80", 2},
        {"a\xE0\x80", 3},
    };
    for (const Cut& cut : cuts)
        check(utf8CompleteLength(cut.bytes) == cut.complete,
              "complete length of " + shown(cut.bytes));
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
    checkConversions();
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
