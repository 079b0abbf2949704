// SPDX-License-Identifier: BSD-2-Clause
// The README's examples, run as a reader types them. An example is a line
// that begins with "$ " in a block fenced as ```console: the rest of the
// line is one command, and the lines below it, up to the next "$ " line or
// the closing fence, are exactly what it prints (standard output and the
// error stream together, as a terminal shows them, tabs and blank lines
// included). Every command of every such block runs in order in one
// shell, so that a command that leaves the shell elsewhere (a `cd`)
// breaks the ones after it here as it would for the reader. The shell
// starts in a scratch folder laid out as the tree's root: samples/ copied
// from the source, build/ holding the programs under test. Each command
// must succeed; an example that shows a failure shows its status itself
// (`...; echo "exit status $?"`). Other blocks (```sh commands to adapt to
// one's machine, ```text transcripts of git, DOS and Windows) are not run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

struct Example {
    int line;             // of the command in the README, from 1
    std::string command;  // without its "$ "
    std::string output;   // every line with its line end
};

struct Examples {
    std::vector<Example> list;
    std::vector<std::string> faults;  // where the text breaks the convention
};

Examples examplesIn(const std::string& markdown)
{
    Examples found;
    std::istringstream text(markdown);
    std::string line;
    int number = 0, fenceLine = 0;
    bool inBlock = false, inConsole = false;
    while (std::getline(text, line)) {
        ++number;
        if (line.starts_with("```")) {
            inBlock = !inBlock;
            inConsole = inBlock && line == "```console";
            fenceLine = number;
            continue;
        }
        if (!inConsole)
            continue;
        if (line.starts_with("$ "))
            found.list.push_back({number, line.substr(2), ""});
        else if (found.list.empty() || found.list.back().line < fenceLine)
            found.faults.push_back("line " + std::to_string(number) +
                                   ": output before the block's first command");
        else
            found.list.back().output += line + "\n";
    }
    if (inBlock)
        found.faults.push_back("the block opened at line " + std::to_string(fenceLine) +
                               " is never closed");
    return found;
}

std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The shell script that types the examples: each command on its own lines,
// its output and then its status in files of `results`, named by its place.
std::string scriptOf(const std::vector<Example>& examples, const std::string& results)
{
    std::string script = "exec </dev/null\n";
    for (std::size_t i = 0; i < examples.size(); ++i) {
        std::string out = "'" + results + "/" + std::to_string(i) + "'";
        script += "{ " + examples[i].command + "\n} >" + out + " 2>&1\n";
        script += "echo $? >" + out + ".status\n";
    }
    return script;
}

// The convention itself, on a text whose examples are known.
TEST(ReadmeExamples, TakenFromConsoleBlocksOnly)
{
    const std::string markdown =
        "Intro\n"
        "```sh\n$ not run\n```\n"
        "```console\n"
        "$ printf 'a\\tb\\n\\n'\n"
        "a\tb\n"
        "\n"
        "$ true\n"
        "```\n"
        "```text\n$ git diff\n+x\n```\n"
        "```console\n"
        "$ echo last\n"
        "last\n"
        "```\n";
    Examples found = examplesIn(markdown);
    EXPECT_TRUE(found.faults.empty());
    ASSERT_EQ(found.list.size(), 3u);
    EXPECT_EQ(found.list[0].line, 6);
    EXPECT_EQ(found.list[0].command, "printf 'a\\tb\\n\\n'");
    EXPECT_EQ(found.list[0].output, "a\tb\n\n");
    EXPECT_EQ(found.list[1].command, "true");
    EXPECT_EQ(found.list[1].output, "");
    EXPECT_EQ(found.list[2].line, 16);
    EXPECT_EQ(found.list[2].output, "last\n");

    EXPECT_EQ(examplesIn("```console\n$ true\n```\n```console\nstray\n```\n").faults,
              std::vector<std::string>{"line 5: output before the block's first command"});
    EXPECT_EQ(examplesIn("```console\n$ true\n").faults,
              std::vector<std::string>{"the block opened at line 1 is never closed"});
}

TEST(ReadmeExamples, PrintWhatTheReadmeShows)
{
    const std::string source = DRAVELIN_SOURCE_DIR;
    Examples examples = examplesIn(contentsOf(source + "/README.md"));
    for (const std::string& fault : examples.faults)
        ADD_FAILURE() << "README.md " << fault;
    ASSERT_FALSE(examples.list.empty()) << "README.md has no ```console example";

    namespace fs = std::filesystem;
    ScratchDir tree, results;
    fs::copy(source + "/samples", tree.file("samples"), fs::copy_options::recursive);
    fs::create_directory(tree.file("build"));
    fs::create_symlink(fs::absolute(treskProgram()), tree.file("build/tresk"));
    fs::create_symlink(fs::absolute(vondleProgram()), tree.file("build/vondle"));
    results.write("examples.sh", scriptOf(examples.list, results.path()));

    RunOptions options;
    options.workDir = tree.path();
    options.timeoutSeconds = 60;
    ProgramRun shell = runProgram("/bin/sh", {results.file("examples.sh")}, options);
    ASSERT_FALSE(shell.timedOut) << "the examples did not end within a minute";
    EXPECT_EQ(shell.out + shell.err, "") << "the shell itself complained";

    for (std::size_t i = 0; i < examples.list.size(); ++i) {
        const Example& example = examples.list[i];
        std::string where = "README.md line " + std::to_string(example.line) + ": $ " +
                            example.command;
        std::string result = results.file(std::to_string(i));
        if (!fs::exists(result + ".status")) {
            ADD_FAILURE() << where << "\nnever ran: the shell stopped before it";
            continue;
        }
        EXPECT_EQ(contentsOf(result + ".status"), "0\n") << where << "\nfailed";
        EXPECT_EQ(contentsOf(result), example.output) << where;
    }
}

}  // namespace
