// SPDX-License-Identifier: BSD-2-Clause
#include "program_runner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One read of at most `most` bytes; `open` turns false at the stream's end.
void drain(int fd, std::string& into, bool& open, std::size_t most = SIZE_MAX)
{
    char chunk[65536];
    ssize_t got = read(fd, chunk, std::min(sizeof chunk, most));
    if (got > 0)
        into.append(chunk, static_cast<std::size_t>(got));
    else if (got == 0 || errno != EINTR)
        open = false;
}

#ifdef DRAVELIN_WINDOWS_DIR
constexpr const char* kWindowsDir = DRAVELIN_WINDOWS_DIR;
constexpr const char* kWindowsEmulator = DRAVELIN_WINDOWS_EMULATOR;
#else
constexpr const char* kWindowsDir = "";
constexpr const char* kWindowsEmulator = "";
#endif

// A Windows program's text-mode stream ends each line with CR LF; a bare
// LF means a stream left in binary mode, or bytes written around stdio.
std::string withUnixLineEnds(const std::string& text, const char* streamName)
{
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            ADD_FAILURE() << "line feed without carriage return at byte " << i << " of "
                          << streamName;
        lines.push_back(text[i]);
    }
    return lines;
}

// When wine cannot load a program it hands the name to its start.exe,
// which cannot start it either, says so on standard output and exits 1.
// That is wine failing to start it (seen rarely, on a loaded machine), not
// a run of the program: neither program writes such a line.
bool wineCouldNotStart(const ProgramRun& run, const StartOptions& start)
{
    return start.stdoutPath.empty() && run.status == 1 &&
           run.out.starts_with("Application could not be started");
}

}  // namespace

bool runningWindowsBuild() { return kWindowsDir[0] != '\0'; }

bool runningNodeBuild()
{
#ifdef DRAVELIN_NODE_PROGRAMS
    return true;
#else
    return false;
#endif
}

StartedProgram startProgram(const std::string& program, const std::vector<std::string>& args,
                            const StartOptions& options)
{
    // Close-on-exec: the program gets its streams as 1 and 2 and no other
    // copy of any end, so that each stream ends when the program's copy goes.
    int outPipe[2] = {-1, -1}, errPipe[2];
    bool outToPipe = options.stdoutPath.empty() && options.stdoutFd < 0;
    if ((outToPipe && pipe2(outPipe, O_CLOEXEC) != 0) || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    std::vector<std::string> words{program};
    bool emulated =
        runningWindowsBuild() && kWindowsEmulator[0] != '\0' && program.ends_with(".exe");
    if (emulated) {
        words.insert(words.begin(), kWindowsEmulator);
        setenv("WINEDEBUG", "-all", 0);
        // Wine reads the arguments' bytes and the names of files in the
        // character set of the locale: UTF-8, as the Linux programs take
        // them. Its Windows then has the code page of English (1252), which
        // lacks most of the scripts the name cases use.
        setenv("LC_ALL", "C.UTF-8", 1);
    }
#ifdef DRAVELIN_TARGET_EMULATOR
    // Another architecture's programs run under the build's qemu-user: this
    // machine's kernel cannot start them itself (no binfmt_misc here).
    const char* const targetEmulator[] = {DRAVELIN_TARGET_EMULATOR};
    words.insert(words.begin(), std::begin(targetEmulator), std::end(targetEmulator));
#endif
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        if (chdir(options.workDir.c_str()) != 0)
            _exit(126);
        signal(SIGPIPE, options.ignoreSigpipe ? SIG_IGN : SIG_DFL);
        int out = outToPipe ? outPipe[1] : options.stdoutFd;
        if (!options.stdoutPath.empty()) {
            out = open(options.stdoutPath.c_str(), O_WRONLY);
            if (out < 0)
                _exit(126);
        }
        dup2(out, 1);
        dup2(errPipe[1], 2);
        if (options.stdinClosed)
            close(0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (outToPipe)
        close(outPipe[1]);
    close(errPipe[1]);
    return {child, outPipe[0], errPipe[0], emulated};
}

ProgramRun finishProgram(StartedProgram& started, int timeoutSeconds, std::size_t keep)
{
    ProgramRun run{"", "", -1, false};
    bool outOpen = started.out >= 0, errOpen = true;
    auto closeOut = [&] {
        close(started.out);
        started.out = -1;
        outOpen = false;
    };
    if (outOpen && keep == 0)
        closeOut();
    int status = 0;
    bool exited = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (outOpen || errOpen) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            kill(started.pid, SIGKILL);
            break;
        }
        pollfd fds[2] = {{outOpen ? started.out : -1, POLLIN, 0},
                         {errOpen ? started.err : -1, POLLIN, 0}};
        int waitMs = static_cast<int>(left.count());
        if (started.emulated)
            waitMs = exited ? 0 : std::min(waitMs, 50);
        int ready = poll(fds, 2, waitMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready == 0 && started.emulated) {
            // Wine's own service processes inherit the program's streams and
            // outlive it: its output ends when it exits and the pipes are empty.
            if (exited)
                break;
            exited = waitpid(started.pid, &status, WNOHANG) == started.pid;
            continue;
        }
        if (outOpen && fds[0].revents) {
            drain(started.out, run.out, outOpen, keep - run.out.size());
            if (!outOpen || run.out.size() == keep)
                closeOut();
        }
        if (errOpen && fds[1].revents)
            drain(started.err, run.err, errOpen);
    }
    if (outOpen)
        closeOut();
    close(started.err);
    started.err = -1;

    while (!exited && waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options)
{
    StartOptions start;
    start.workDir = options.workDir;
    start.stdoutPath = options.stdoutPath;
    start.stdinClosed = options.stdinClosed;
    StartedProgram started = startProgram(program, args, start);
    ProgramRun run = finishProgram(started, options.timeoutSeconds);
    for (int again = 0; again < 2 && started.emulated && wineCouldNotStart(run, start); ++again) {
        std::cerr << "program_runner: wine could not start " << program << "; starting it again\n";
        started = startProgram(program, args, start);
        run = finishProgram(started, options.timeoutSeconds);
    }
    if (runningWindowsBuild()) {
        run.out = withUnixLineEnds(run.out, "standard output");
        run.err = withUnixLineEnds(run.err, "the error stream");
    }
    return run;
}

ProgramRun runProgramClosingOutput(const std::string& program,
                                   const std::vector<std::string>& args, std::size_t keep,
                                   bool ignoreSigpipe, const RunOptions& options)
{
    StartOptions start;
    start.workDir = options.workDir;
    start.ignoreSigpipe = ignoreSigpipe;
    StartedProgram started = startProgram(program, args, start);
    return finishProgram(started, options.timeoutSeconds, keep);
}

const std::string& treskProgram()
{
    static const std::string path =
        runningWindowsBuild() ? std::string(kWindowsDir) + "/tresk.exe" : TRESK_PROGRAM;
    return path;
}

const std::string& vondleProgram()
{
    static const std::string path =
        runningWindowsBuild() ? std::string(kWindowsDir) + "/vondle.exe" : VONDLE_PROGRAM;
    return path;
}

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dravelin-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream out(file(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write fixture " + name);
}

std::string words(std::initializer_list<std::uint16_t> values)
{
    std::string bytes;
    for (std::uint16_t value : values) {
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>(value >> 8));
    }
    return bytes;
}

std::string headerBytes(const HeaderFields& f)
{
    return words({f.signature, f.lastPageBytes, f.pageCount, f.relocationCount,
                  f.headerParagraphs, f.minExtraParagraphs, f.maxExtraParagraphs, f.initialSs,
                  f.initialSp, f.checksum, f.initialIp, f.initialCs, f.relocationTableOffset,
                  f.overlayNumber});
}
