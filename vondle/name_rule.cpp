#include "name_rule.h"

#include "host.h"

std::string buildProgramName(const std::string& typed)
{
    std::size_t slash = typed.rfind('/');
    std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = typed;
    for (std::size_t i = baseStart; i < name.size(); ++i) {
        if (name[i] >= 'a' && name[i] <= 'z')
            name[i] = static_cast<char>(name[i] - 'a' + 'A');
    }
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot >= baseStart)
        name.erase(dot);
    return name + ".EXE";
}

std::FILE* openProgram(const std::string& programName)
{
    if (std::FILE* stream = openRegularFile(programName.c_str()))
        return stream;
    if (!pathIsMissing(programName.c_str()))
        return nullptr;
    std::size_t slash = programName.rfind('/');
    std::string directory = slash == std::string::npos ? "" : programName.substr(0, slash + 1);
    std::string base = programName.substr(directory.size());
    std::optional<std::string> found = findNameIgnoringCase(directory, base);
    if (!found)
        return nullptr;
    return openRegularFile((directory + *found).c_str());
}
