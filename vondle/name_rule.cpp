// SPDX-License-Identifier: BSD-2-Clause
#include "name_rule.h"

#include "host.h"

namespace vondle {

// Where the last path component begins: behind the last character that
// ends a directory part, or at 0.
static std::size_t baseNameStart(const std::string& path)
{
    // The scan stops just behind a separator, so the separator stays with the directory part.
    std::size_t start = path.size();
    while (start > 0 && !isDirectorySeparator(path[start - 1]))
        --start;
    return start;
}

std::string buildProgramName(const std::string& typed)
{
    std::size_t baseStart = baseNameStart(typed);
    std::string name = typed;
    // Only the base name is upper-cased; the directories keep the case typed.
    for (std::size_t i = baseStart; i < name.size(); ++i) {
        if (name[i] >= 'a' && name[i] <= 'z')
            name[i] = static_cast<char>(name[i] - 'a' + 'A');
    }
    // A dot inside a directory name is no extension: a.b/prog becomes a.b/PROG.EXE, while
    // a.b/prog.com loses its .com first.
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot >= baseStart)
        name.erase(dot);
    return name + ".EXE";
}

std::FILE* openProgram(const std::string& programName)
{
    if (std::FILE* stream = openRegularFile(programName.c_str()))
        return stream;
    // Only a missing path leads to the search by name; a file that is there but was not opened
    // gives null.
    if (!pathIsMissing(programName.c_str()))
        return nullptr;
    std::string directory = programName.substr(0, baseNameStart(programName));
    std::string base = programName.substr(directory.size());
    std::optional<std::string> found = findNameIgnoringCase(directory, base);
    if (!found)
        return nullptr;
    // The directory still ends in its separator, or is empty, so the found name is appended
    // directly.
    return openRegularFile((directory + *found).c_str());
}

}  // namespace vondle
