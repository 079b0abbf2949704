// SPDX-License-Identifier: BSD-2-Clause
// The programs as git runs them, configured as the README's Git section
// says: vondle as the textconv driver of .EXE files, so that git diff and
// git log -p show which lines of the header report changed and, by the id
// of the file's bytes, that the file changed at all; and tresk as a
// difftool. Each test makes a repository in a scratch folder, commits
// versions of an executable there and checks what git prints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "fixtures.h"
#include "program_runner.h"

namespace {

// The configuration of the README, byte for byte. git hands a textconv
// command the name of the file to convert as its last argument: the
// working-tree file (relative to the top of the work tree), or for any
// other version a copy in a temporary folder, $TMPDIR/git-blob-XXXXXX/,
// under the file's own last component. vondle is run in that file's folder
// on that last component, so that its Program line is the same for every
// version (PROG.EXE, not /tmp/git-blob-AbCdEf/PROG.EXE); its name rule then
// finds prog.exe without regard to case. A version that is no executable
// leaves vondle's one-line message as its text instead of stopping git.
// After the report, a blank line and the version's blob id and length: a
// change that leaves the header as it was (most rebuilds change the load
// image alone) would otherwise give two equal texts, and git would print
// nothing for the file.
const std::string kAttributes = "*.[Ee][Xx][Ee] diff=mz\n";
const std::string kTextconv =
    "mz() { (cd \"$(dirname \"$1\")\" && vondle \"$(basename \"$1\")\"); echo; "
    "echo \"git blob $(git hash-object --no-filters -- \"$1\"), $(($(wc -c < \"$1\"))) bytes\"; }; mz";
const std::string kDifftool = "tresk \"$LOCAL\" \"$REMOTE\"";

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// "line\nline\n" as its lines, without their line ends.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The removed and added lines of git's patch output, in order, without the
// file lines (--- a/..., +++ b/...).
std::vector<std::string> changedLines(const std::string& patch)
{
    std::vector<std::string> changed;
    for (const std::string& line : linesOf(patch)) {
        if (line.starts_with("--- ") || line.starts_with("+++ "))
            continue;
        if (line.starts_with("-") || line.starts_with("+"))
            changed.push_back(line);
    }
    return changed;
}

std::vector<std::string> withPrefix(const std::string& prefix, const std::vector<std::string>& lines)
{
    std::vector<std::string> prefixed;
    for (const std::string& line : lines)
        prefixed.push_back(prefix + line);
    return prefixed;
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Two builds of one program. The second has another checksum and entry
// point, its second relocation entry moved by a byte, and two bytes of its
// load image (behind the 200h-byte header) changed.
std::string firstBuild()
{
    std::string bytes = sampleProgramStart();
    bytes.resize(4660, '\xCC');
    return bytes;
}

std::string secondBuild()
{
    std::string bytes =
        headerBytes({0x5A4D, 0x0034, 0x000A, 2, 0x0020, 0, 0xFFFF, 0x0100, 0x0800, 0x5A5A, 0x0040,
                     0x0012, 0x001E, 0}) +
        words({0}) + words({0x0010, 0x0000, 0x0006, 0x1234});
    bytes.resize(4660, '\xCC');
    bytes[0x210] = '\x90';
    bytes[0x220] = '\x00';
    return bytes;
}

std::string firstBuildReport(const std::string& program)
{
    VondleReport report = sampleProgramReport();
    report.program = program;
    return vondleReport(report);
}

// What the header report of the second build changes, as git shows it.
const std::vector<std::string> kChangedHeaderLines = {
    "-Checksum                    = 0000h",
    "+Checksum                    = 5A5Ah",
    "-Instruction Pointer         = 0034h",
    "-CS:IP                       = 0012:0034 - 00154h",
    "+Instruction Pointer         = 0040h",
    "+CS:IP                       = 0012:0040 - 00160h",
    "-\t\t\t2   : 1234:0005 - 12345h",
    "+\t\t\t2   : 1234:0006 - 12346h",
};

class Git : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (runningWindowsBuild())
            GTEST_SKIP() << "git runs the programs of this machine's build";
        // git starts the programs itself, with no emulator in between.
        if (inEnvironment({vondleProgram()}, ".").out.find("EXE HEADER PROGRAM") == std::string::npos)
            GTEST_SKIP() << "this machine cannot start the built programs directly";
        if (git({"--version"}, ".").status != 0)
            GTEST_SKIP() << "git is not installed (Debian: git)";
        ASSERT_EQ(git({"init", "-q", "repo"}, scratch.path()).status, 0);
        for (const std::vector<std::string>& setting :
             {std::vector<std::string>{"user.name", "Dravelin Tests"},
              {"user.email", "tests@dravelin.invalid"},
              {"diff.mz.textconv", kTextconv},
              {"difftool.tresk.cmd", kDifftool}}) {
            ProgramRun set = git({"config", setting[0], setting[1]});
            ASSERT_EQ(set.status, 0) << set.err;
        }
        ASSERT_TRUE(makeEntries(scratch, {{"repo/.gitattributes", kAttributes},
                                          {"tmp", "", EntryKind::Directory}}));
    }

    // `words` run in an environment of nothing but the programs' folder
    // before the test's own PATH, a home and a temporary folder of the
    // test's own (no configuration of the user's), and the sanitizers'
    // settings.
    ProgramRun inEnvironment(const std::vector<std::string>& words, const std::string& folder) const
    {
        const char* path = std::getenv("PATH");
        std::vector<std::string> args{
            "-i",
            "PATH=" + folderOf(vondleProgram()) + ":" + (path ? path : "/usr/bin:/bin"),
            "HOME=" + scratch.path(),
            "TMPDIR=" + scratch.file("tmp"),
            "LC_ALL=C",
        };
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                args.push_back(std::string(name) + "=" + value);
        }
        args.insert(args.end(), words.begin(), words.end());
        RunOptions options;
        options.workDir = folder;
        return runProgram("env", args, options);
    }

    ProgramRun git(std::vector<std::string> args, const std::string& folder) const
    {
        args.insert(args.begin(), "git");
        return inEnvironment(args, folder);
    }
    ProgramRun git(const std::vector<std::string>& args) const
    {
        return git(args, scratch.file("repo"));
    }

    // One commit for each version, which each of the files at `paths`
    // (inside the repository) holds in turn.
    void commitVersions(const std::vector<std::string>& paths,
                        const std::vector<std::string>& versions) const
    {
        for (const std::string& bytes : versions) {
            for (const std::string& path : paths)
                ASSERT_TRUE(makeEntries(scratch, {{"repo/" + path, bytes}}));
            ASSERT_EQ(git({"add", "-A"}).status, 0);
            ProgramRun commit = git({"commit", "-q", "-m", "build"});
            ASSERT_EQ(commit.status, 0) << commit.err;
        }
    }

    // The driver's last line for a version, `object` (HEAD:prog.exe), from
    // the id and size that the repository holds for it.
    std::string blobLine(const std::string& object) const
    {
        ProgramRun id = git({"rev-parse", object});
        ProgramRun size = git({"cat-file", "-s", object});
        EXPECT_EQ(id.status, 0) << id.err;
        EXPECT_EQ(size.status, 0) << size.err;
        return "git blob " + linesOf(id.out).at(0) + ", " + linesOf(size.out).at(0) + " bytes";
    }

    // What git shows of the blob line between the versions `from` and `to`.
    std::vector<std::string> blobLineChange(const std::string& from, const std::string& to) const
    {
        return joined(withPrefix("-", {blobLine(from)}), withPrefix("+", {blobLine(to)}));
    }

    ScratchDir scratch;
};

struct DiffCase {
    const char* label;
    std::string folder;  // where git runs, inside the repository
    std::vector<std::string> args;
};

TEST_F(Git, DiffShowsTheChangedLinesOfTheHeaderReport)
{
    const DiffCase cases[] = {
        {"two commits", "", {"diff", "HEAD~1", "HEAD", "--", "prog.exe"}},
        {"a commit and the working tree", "", {"diff", "HEAD~1", "--", "prog.exe"}},
        {"from a subfolder, upper-case name", "bin", {"diff", "HEAD~1", "--", "TOOL.EXE"}},
    };
    commitVersions({"prog.exe", "bin/TOOL.EXE"}, {firstBuild(), secondBuild()});
    // Both files hold the same bytes, so their blob lines are the same.
    const std::vector<std::string> expected =
        joined(kChangedHeaderLines, blobLineChange("HEAD~1:prog.exe", "HEAD:prog.exe"));
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.label);
        ProgramRun run = git(c.args, scratch.file("repo/" + c.folder));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(changedLines(run.out), expected) << run.out;
    }
}

// A rebuild that changes the load image alone gives the same header
// report, as does a change to the header's bytes that no field covers (past
// the relocation table); git still shows the file, by its blob line.
TEST_F(Git, AChangeTheReportDoesNotShowStillShowsInEveryPatch)
{
    std::string imageChanged = firstBuild();
    imageChanged[0x300] = '\x90';
    std::string paddingChanged = imageChanged;
    paddingChanged[0x100] = 'X';
    commitVersions({"prog.exe"}, {firstBuild(), imageChanged, paddingChanged});
    struct Change {
        const char* label;
        std::string commit;
    };
    const Change changes[] = {
        {"a byte of the load image", "HEAD~1"},
        {"a byte of the header past the relocation table", "HEAD"},
    };
    for (const Change& change : changes) {
        const std::vector<std::vector<std::string>> commands = {
            {"diff", change.commit + "~1", change.commit},
            {"log", "-p", "-1", "--format=", change.commit},
            {"show", "--format=", change.commit},
        };
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(std::string(change.label) + ": git " + command[0]);
            ProgramRun run = git(command);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_TRUE(run.out.starts_with("diff --git a/prog.exe b/prog.exe\n")) << run.out;
            EXPECT_EQ(changedLines(run.out),
                      blobLineChange(change.commit + "~1:prog.exe", change.commit + ":prog.exe"))
                << run.out;
        }
    }
}

TEST_F(Git, LogShowsEachVersionsReport)
{
    commitVersions({"prog.exe"}, {firstBuild(), secondBuild()});
    ProgramRun run = git({"log", "-p", "--format=%s", "--", "prog.exe"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The newest commit first; the first one adds the whole text.
    std::vector<std::string> firstText = linesOf(firstBuildReport("PROG.EXE"));
    firstText.push_back("");
    firstText.push_back(blobLine("HEAD~1:prog.exe"));
    EXPECT_EQ(changedLines(run.out),
              joined(joined(kChangedHeaderLines, blobLineChange("HEAD~1:prog.exe", "HEAD:prog.exe")),
                     withPrefix("+", firstText)))
        << run.out;
}

TEST_F(Git, AVersionThatIsNoExecutableShowsTheMessage)
{
    commitVersions({"prog.exe"}, {"not built yet\n", firstBuild()});
    ProgramRun run = git({"diff", "HEAD~1", "HEAD", "--", "prog.exe"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Both texts begin with the banner's three lines, and the blank line
    // before the older blob line pairs with the report's first.
    std::vector<std::string> added = linesOf(firstBuildReport("PROG.EXE"));
    added.erase(added.begin(), added.begin() + 4);
    added.push_back("");
    added.push_back(blobLine("HEAD:prog.exe"));
    EXPECT_EQ(changedLines(run.out),
              joined(withPrefix("-", {"File: prog.exe - not .EXE", blobLine("HEAD~1:prog.exe")}),
                     withPrefix("+", added)))
        << run.out;
}

TEST_F(Git, DifftoolShowsTresksTableOfTheLoadImages)
{
    commitVersions({"prog.exe"}, {firstBuild(), secondBuild()});
    ProgramRun run = git({"difftool", "--no-prompt", "--tool=tresk", "HEAD~1", "--", "prog.exe"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The older version is git's temporary copy, whose folder is named at
    // random; the newer one is the working-tree file.
    std::string out = std::regex_replace(run.out, std::regex("/git-blob-[A-Za-z0-9]{6}/"),
                                         "/git-blob-XXXXXX/");
    EXPECT_EQ(out, treskFileLines(scratch.file("tmp/git-blob-XXXXXX/prog.exe"), "prog.exe") + "\n" +
                       kTreskHeading + "   10h    CCh    90h\n   20h    CCh    00h\n");
}

}  // namespace
