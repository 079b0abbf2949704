// SPDX-License-Identifier: BSD-2-Clause
// Runs a built program on fixture files and hands back its exact output.
#pragma once

#include <cstdint>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramRun {
    std::string out;   // every byte written to standard output
    std::string err;   // every byte written to the error stream
    int status;        // exit status, or 128 + signal number
    bool timedOut;     // killed after the time limit
};

struct RunOptions {
    std::string workDir = ".";
    std::string stdoutPath;  // when set, standard output is opened on this path
    int timeoutSeconds = 20;
    bool stdinClosed = false;  // as `program <&-`: its first open gets descriptor 0
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options = {});

// Runs `program` as `program args | head -c keep` does: standard output goes
// into a pipe whose read end is closed once `keep` bytes have come, and
// `out` holds those bytes. With `ignoreSigpipe` the program starts with
// SIGPIPE ignored (as under some shells and services), so that its next
// write fails with EPIPE instead of killing it. RunOptions::stdoutPath is
// not used.
ProgramRun runProgramClosingOutput(const std::string& program,
                                   const std::vector<std::string>& args, std::size_t keep,
                                   bool ignoreSigpipe, const RunOptions& options = {});

// The two halves of the runners above, for tests that act on the program
// while it runs. startProgram starts `program args` in `workDir`, standard
// output into a pipe, or opened on `stdoutPath`, or onto `stdoutFd` (a
// descriptor of the caller's, which it still holds), the error stream into
// a pipe. A Windows program runs under its emulator.
struct StartOptions {
    std::string workDir = ".";
    std::string stdoutPath;
    int stdoutFd = -1;
    bool ignoreSigpipe = false;  // else SIGPIPE has its default action
    bool stdinClosed = false;
};

struct StartedProgram {
    pid_t pid;
    int out;  // read end of standard output, -1 when it goes elsewhere
    int err;  // read end of the error stream
    bool emulated;
};

StartedProgram startProgram(const std::string& program, const std::vector<std::string>& args,
                            const StartOptions& options);

// Reads both streams to their ends (standard output only up to `keep`
// bytes, then its read end is closed), closes them and waits for the
// program; after `timeoutSeconds` the program is killed. `started.out` may
// be replaced by any descriptor to read as standard output (a terminal's
// master side); it is closed too. No line ends are changed.
ProgramRun finishProgram(StartedProgram& started, int timeoutSeconds,
                         std::size_t keep = static_cast<std::size_t>(-1));

// The built programs (their paths come from the build).
const std::string& treskProgram();
const std::string& vondleProgram();

// True when the tests run the Windows build (tresk.exe, vondle.exe) under
// an emulator. runProgram then checks that every line of both streams ends
// in CR LF, fails the test where one does not, and hands the output back
// with plain "\n" line ends, so expected texts are written once for both.
// Output sent to RunOptions::stdoutPath keeps its CR LF.
bool runningWindowsBuild();

// True when the tests run the WebAssembly programs of the web build under
// node (DRAVELIN_PROGRAM_EMULATOR=node). What node's process hands them
// differs from what a POSIX process gets in three ways, and cases that
// depend on them are skipped, naming the reason: whyNodeCannotRun().
bool runningNodeBuild();

// A fresh folder, removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

// Little-endian words, as the MZ header stores them.
std::string words(std::initializer_list<std::uint16_t> values);

// A 28-byte MZ header; fields in file order after the signature.
struct HeaderFields {
    std::uint16_t signature = 0x5A4D;
    std::uint16_t lastPageBytes = 0;
    std::uint16_t pageCount = 0;
    std::uint16_t relocationCount = 0;
    std::uint16_t headerParagraphs = 0;
    std::uint16_t minExtraParagraphs = 0;
    std::uint16_t maxExtraParagraphs = 0;
    std::uint16_t initialSs = 0;
    std::uint16_t initialSp = 0;
    std::uint16_t checksum = 0;
    std::uint16_t initialIp = 0;
    std::uint16_t initialCs = 0;
    std::uint16_t relocationTableOffset = 0;
    std::uint16_t overlayNumber = 0;
};
std::string headerBytes(const HeaderFields& fields);
