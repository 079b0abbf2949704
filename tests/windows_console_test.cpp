// SPDX-License-Identifier: BSD-2-Clause
// The Windows programs as a console shows them, and on command lines that
// no other host can make. Run beside tresk.exe and vondle.exe (under wine
// on a build machine), with no arguments. The console cases run in a second
// copy of this program, started with a console of its own that has no
// window: what the programs write there is read back from the console's
// screen buffer, the characters a console window shows, and compared with
// the text they write to a pipe. The command lines hold what UTF-8 cannot
// spell: a surrogate without its partner.
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>

namespace {

int failures = 0;

std::string utf8(const std::wstring& text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::wstring fromUtf8(const std::string& bytes)
{
    int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return text;
}

// Bytes as a failure shows them: printable ASCII, the rest in hex.
std::wstring escaped(const std::string& bytes)
{
    std::wstring text;
    wchar_t hex[5];
    for (unsigned char c : bytes) {
        if (c >= ' ' && c < 0x7F) {
            text.push_back(c);
        } else {
            std::swprintf(hex, 5, L"\\x%02X", c);
            text += hex;
        }
    }
    return text;
}

// A failure's text goes out as UTF-8, which the log of the test keeps.
void check(bool good, const std::wstring& what)
{
    if (!good) {
        std::printf("FAILED: %s\n", utf8(what).c_str());
        ++failures;
    }
}

std::wstring thisProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    DWORD length;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size())
        path.resize(path.size() * 2);
    path.resize(length);
    return path;
}

// The folder of this program, where the build puts the programs too.
std::wstring besideThisProgram(const std::wstring& name)
{
    std::wstring path = thisProgram();
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// Starts `commandLine` in `folder` with both its output streams on `out`
// and waits for it; its exit status, or -1 when it did not start.
long runWithOutput(std::wstring commandLine, const std::wstring& folder, HANDLE out, DWORD flags = 0)
{
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = out;
    start.hStdError = out;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &start, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(status);
}

struct Run {
    std::string out;  // every byte of both streams
    long status;
};

// `program` (tresk or vondle) with `args`, in `folder`, its output into a pipe.
Run runToPipe(const std::wstring& program, const std::wstring& args, const std::wstring& folder)
{
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0))
        return {"", -1};
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // The pipe holds far more than these reports, so the program never
    // waits for it to be read.
    std::wstring commandLine = L"\"" + besideThisProgram(program + L".exe") + L"\" " + args;
    long status = runWithOutput(commandLine, folder, writeEnd);
    CloseHandle(writeEnd);
    std::string out;
    char chunk[4096];
    DWORD got;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0)
        out.append(chunk, got);
    CloseHandle(readEnd);
    return {out, status};
}

void writeFile(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    bool good = file != INVALID_HANDLE_VALUE &&
                WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                written == bytes.size();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    check(good, L"cannot write the fixture " + path);
}

// Zhuk, cafe with e-acute, and a lady beetle beyond the 16-bit plane.
const std::wstring kCyrillic = L"\u0416\u0443\u043A";
const std::wstring kAccented = L"caf\u00E9";
const std::wstring kAstral = L"\U0001F41E";

// A 28-byte MZ header, zero but for the signature, 2 header paragraphs
// and the table offset 1Ch: a report without relocation lines, whose tabs
// the console would turn into blanks.
std::string headerOnlyExe()
{
    std::string header(28, '\0');
    header[0] = 'M';
    header[1] = 'Z';
    header[8] = 2;
    header[24] = 0x1C;
    return header;
}

void writeFixtures(const std::wstring& folder)
{
    CreateDirectoryW(folder.c_str(), nullptr);
    writeFile(folder + L"\\" + kCyrillic + L".EXE", headerOnlyExe());
    writeFile(folder + L"\\" + kAccented + L".bin", "AB");
    writeFile(folder + L"\\" + kAstral + L".bin", "AC");
}

void removeFixtures(const std::wstring& folder)
{
    for (const std::wstring& name :
         {kCyrillic + L".EXE", kAccented + L".bin", kAstral + L".bin"})
        DeleteFileW((folder + L"\\" + name).c_str());
    RemoveDirectoryW(folder.c_str());
}

// ---- the console cases, in the copy that has a console ----

struct ConsoleCase {
    std::wstring program;
    std::wstring args;
    std::wstring shown;  // a line the console must show
};

const ConsoleCase kConsoleCases[] = {
    {L"vondle", kCyrillic, L"Program                     = " + kCyrillic + L".EXE"},
    {L"vondle", kAstral, L"File: " + kAstral + L" - not found"},
    {L"tresk", kAccented + L".bin " + kAstral + L".bin", L"File1: " + kAccented + L".bin"},
    {L"vondle", L"\xD800" L"x", L"File: \uFFFDx - not found"},
};

void clearScreen(HANDLE console)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(console, &info);
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y), done;
    FillConsoleOutputCharacterW(console, L' ', cells, COORD{0, 0}, &done);
    SetConsoleCursorPosition(console, COORD{0, 0});
}

// What the screen shows from its top to the cursor: a line for each row
// up to the cursor's, without the blanks that fill a row.
std::wstring screenText(HANDLE console)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(console, &info);
    std::wstring text;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        SHORT width = row < info.dwCursorPosition.Y ? info.dwSize.X : info.dwCursorPosition.X;
        std::wstring cells(static_cast<std::size_t>(width), L' ');
        DWORD got = 0;
        ReadConsoleOutputCharacterW(console, cells.data(), static_cast<DWORD>(width), COORD{0, row},
                                    &got);
        cells.resize(got);
        while (!cells.empty() && cells.back() == L' ')
            cells.pop_back();
        text += cells;
        if (row < info.dwCursorPosition.Y)
            text += L'\n';
    }
    return text;
}

// A report written to a pipe as the console would show it: UTF-8 read as
// such, each CR LF one line end.
std::wstring asShown(const std::string& out)
{
    std::wstring text;
    for (wchar_t unit : fromUtf8(out))
        if (unit != L'\r')
            text += unit;
    return text;
}

int runConsoleCases(const std::wstring& folder)
{
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                                 nullptr);
    check(console != INVALID_HANDLE_VALUE, L"no console to write to");
    if (console == INVALID_HANDLE_VALUE)
        return 1;
    // Wide enough for every line, high enough for a whole report.
    SetConsoleScreenBufferSize(console, COORD{120, 100});
    for (const ConsoleCase& c : kConsoleCases) {
        std::wstring what = c.program + L" " + c.args;
        Run piped = runToPipe(c.program, c.args, folder);
        std::wstring expected = asShown(piped.out);
        check(expected.find(c.shown + L"\n") != std::wstring::npos,
              what + L": the report lacks \"" + c.shown + L"\": " + expected);

        clearScreen(console);
        std::wstring commandLine = L"\"" + besideThisProgram(c.program + L".exe") + L"\" " + c.args;
        long status = runWithOutput(commandLine, folder, console);
        std::wstring shown = screenText(console);
        check(shown == expected, what + L": the console shows\n" + shown + L"\nnot\n" + expected);
        check(status == piped.status, what + L": another exit status on the console");
    }
    CloseHandle(console);
    return failures == 0 ? 0 : 1;
}

// ---- the pipe cases and the start of the console copy ----

// A command line may hold a surrogate without its partner, which no UTF-8
// can spell: it becomes U+FFFD, the name is then not found, and the
// report says so in UTF-8.
void checkLoneSurrogates(const std::wstring& folder)
{
    const std::string banner = "\r\n\r\nVONDLE - Dravelin EXE File Header Program\r\n";
    struct Case {
        std::wstring typed;
        std::string reported;
    };
    const Case cases[] = {
        {L"\xD800" L"x", "\xEF\xBF\xBDx"},
        {L"x\xDC1E", "x\xEF\xBF\xBD"},
        {L"\xDC1E\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        Run run = runToPipe(L"vondle", c.typed, folder);
        check(run.out == banner + "File: " + c.reported + " - not found\r\n",
              L"vondle " + c.typed + L" wrote " + escaped(run.out));
        check(run.status == 1, L"vondle " + c.typed + L": exit status not 1");
    }
    Run run = runToPipe(L"tresk", kAccented + L".bin \xDBFF", folder);
    check(run.out == "\r\n\r\nTRESK - Dravelin Binary File Comparison\r\n\r\nFile1: caf\xC3\xA9.bin"
                     "\r\nFile2: \xEF\xBF\xBD\r\n\r\nFile not found: \xEF\xBF\xBD\r\n",
          L"tresk with a lone surrogate wrote " + escaped(run.out));
    check(run.status == 1, L"tresk with a lone surrogate: exit status not 1");
}

// This program again, with a console of its own and no window.
void checkConsole(const std::wstring& folder)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    SetHandleInformation(out, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    std::fflush(stdout);
    long status = runWithOutput(L"\"" + thisProgram() + L"\" console \"" + folder + L"\"", L"", out,
                                CREATE_NO_WINDOW);
    check(status == 0, L"the console cases failed");
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wstring(argv[1]) == L"console")
        return runConsoleCases(argv[2]);

    wchar_t temporary[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temporary);
    std::wstring folder = std::wstring(temporary) + L"dravelin-console-test-" +
                          std::to_wstring(GetCurrentProcessId());
    writeFixtures(folder);
    checkLoneSurrogates(folder);
    checkConsole(folder);
    removeFixtures(folder);
    if (failures == 0)
        std::printf("all console checks passed\n");
    return failures == 0 ? 0 : 1;
}
