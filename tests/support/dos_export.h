// SPDX-License-Identifier: BSD-2-Clause
// The golden cases again on DOS: when DRAVELIN_DOS_CASES names a folder,
// each case that a DOS command line and a FAT file system can hold is
// written there as it stands in its table, for tests/stages/70-dos.sh to
// run on the DOS build. The case still runs natively as before.
//
// One folder per case, <program>/<number>-<name>/, holding
//   files/   its entries, every name upper-cased as DOS stores it
//   args     its argument words, one a line
//   dir      the folder it runs in, inside files/ ("" for files/ itself)
//   out      its exact standard output, "\n" line ends
//   status   its exit status
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures.h"

namespace dos_export {

// The largest file the stage puts on a DOS disk; the 2 GiB and 4 GiB
// files of the length cases stay with the native run.
inline constexpr std::uint64_t kLargestFile = 4 << 20;
// The command tail in the program segment prefix holds 127 bytes with its
// closing carriage return; each word goes there after a blank.
inline constexpr std::size_t kLongestTail = 126;

inline std::string upperCased(std::string name)
{
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// One component of a FAT short name: a base of 1 to 8 characters and an
// extension of up to 3, of the characters DOS allows in a file name.
inline bool isShortName(const std::string& name)
{
    std::size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3 ||
        extension.find('.') != std::string::npos || (dot != std::string::npos && extension.empty()))
        return false;
    auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string("!#$&'()-@^_`{}~").find(c) != std::string::npos;
    };
    return std::all_of(base.begin(), base.end(), allowed) &&
           std::all_of(extension.begin(), extension.end(), allowed);
}

// A relative path of short names separated by slashes.
inline bool isShortPath(const std::string& path)
{
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find('/', start);
        if (!isShortName(path.substr(start, slash - start)))
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// A word that reaches a DOS program as typed in a batch file: printable
// ASCII without the blank that would split it, the redirections and the
// pipe that COMMAND.COM takes for itself, and the batch file's % signs.
inline bool isDosWord(const std::string& word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return c > ' ' && c < 0x7F && c != '<' && c != '>' && c != '|' && c != '%';
    });
}

inline bool dosCanRun(const GoldenCase& c)
{
    if (c.names == NameReading::Posix || c.stdinClosed)
        return false;
    std::set<std::string> stored;
    for (const Entry& entry : c.entries) {
        if ((entry.kind != EntryKind::File && entry.kind != EntryKind::Directory) ||
            entry.length > kLargestFile || !isShortPath(entry.path) ||
            !stored.insert(upperCased(entry.path)).second)
            return false;
    }
    if (!c.workDir.empty() && !isShortPath(c.workDir))
        return false;
    std::size_t tail = 0;
    for (const std::string& word : c.args) {
        if (!isDosWord(word))
            return false;
        tail += 1 + word.size();
    }
    return tail <= kLongestTail;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

// The case's folder name: its number in the run, then its name with only
// letters, digits and underscores.
inline std::string folderName(const std::string& name)
{
    static int number = 0;
    std::string folder = std::to_string(++number);
    folder.insert(0, 4 - std::min<std::size_t>(folder.size(), 4), '0');
    folder += '-';
    for (char c : name)
        folder += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return folder;
}

}  // namespace dos_export

// Writes `c` out for the DOS stage when DRAVELIN_DOS_CASES is set and DOS
// can run it.
inline void exportForDos(const std::string& program, const GoldenCase& c)
{
    const char* root = std::getenv("DRAVELIN_DOS_CASES");
    if (!root || !*root || !dos_export::dosCanRun(c))
        return;
    using namespace dos_export;
    std::filesystem::path folder = std::filesystem::path(root) / program / folderName(c.name);
    std::filesystem::create_directories(folder / "files");
    for (const Entry& entry : c.entries) {
        std::filesystem::path path = folder / "files" / upperCased(entry.path);
        if (entry.kind == EntryKind::Directory) {
            std::filesystem::create_directories(path);
            continue;
        }
        std::string bytes = entry.bytes;
        if (entry.length > bytes.size())
            bytes.resize(entry.length, '\0');
        writeFile(path, bytes);
    }
    std::string args;
    for (const std::string& word : c.args)
        args += word + "\n";
    writeFile(folder / "args", args);
    writeFile(folder / "dir", upperCased(c.workDir));
    writeFile(folder / "out", c.out);
    writeFile(folder / "status", std::to_string(c.status) + "\n");
}
