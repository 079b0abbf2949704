// SPDX-License-Identifier: BSD-2-Clause
// The DOS build's streams, built natively over POSIX calls that stand in
// for INT 21h, against the host's own C library on the same files: the
// calls the programs make (getc, fread, fseek, ferror, the length taken
// without moving the read position, fwrite in text mode) must give the
// same bytes and the same ends.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dos_calls.h"
#include "dos_stream.h"
#include "program_runner.h"

// ---- INT 21h as a POSIX host gives it ----

namespace {
// How many more bytes the "disk" under a write takes; -1: no limit.
long writeRoom = -1;
}  // namespace

bool dosOpen(const char* name, std::uint16_t& handle)
{
    int fd = open(name, O_RDONLY);
    handle = static_cast<std::uint16_t>(fd);
    return fd >= 0;
}

bool dosClose(std::uint16_t handle) { return close(handle) == 0; }

bool dosRead(std::uint16_t handle, void* buffer, std::uint16_t count, std::uint16_t& delivered)
{
    ssize_t got = read(handle, buffer, count);
    delivered = got > 0 ? static_cast<std::uint16_t>(got) : 0;
    return got >= 0;
}

bool dosWrite(std::uint16_t handle, const void* data, std::uint16_t count, std::uint16_t& written)
{
    std::size_t allowed = count;
    if (writeRoom >= 0 && static_cast<long>(allowed) > writeRoom)
        allowed = static_cast<std::size_t>(writeRoom);
    ssize_t put = allowed ? write(handle, data, allowed) : 0;
    if (put < 0)
        return false;
    if (writeRoom >= 0)
        writeRoom -= put;
    written = static_cast<std::uint16_t>(put);
    return true;
}

bool dosSeek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset, std::uint32_t& position)
{
    off_t at = lseek(handle, offset, origin);
    position = static_cast<std::uint32_t>(at);
    return at >= 0;
}

bool dosDeviceInfo(std::uint16_t handle, std::uint16_t& info)
{
    struct stat st;
    info = fstat(handle, &st) == 0 && S_ISCHR(st.st_mode) ? kDeviceBit : 0;
    return true;
}

bool dosAttributes(const char* name, std::uint16_t& attributes, std::uint16_t& error)
{
    struct stat st;
    attributes = 0;
    error = stat(name, &st) == 0 ? 0 : 2;
    return error == 0;
}

void dosExit(std::uint8_t status) { _exit(status); }

// ---- the tests ----

namespace {

DosStream* openStream(const std::string& path)
{
    std::uint16_t handle;
    if (!dosOpen(path.c_str(), handle))
        return nullptr;
    return streamOnHandle(handle);
}

// 2000 bytes of every value, so that 0xFF and 0x1A are among them.
std::string sampleBytes()
{
    std::string bytes;
    for (int i = 0; i < 2000; ++i)
        bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// One step of a script run on both streams: what it returned, as text.
enum class Step { Getc, Getcs, Read1, Read3, Read700, ReadEmpty, SeekSet, SeekCur, SeekEnd, Length, Error };

std::string runOnHost(std::FILE* file, Step step, long argument)
{
    switch (step) {
    case Step::Getc: return std::to_string(std::getc(file));
    case Step::Getcs: {
        std::string got;
        for (long i = 0; i < argument; ++i)
            got += std::to_string(std::getc(file)) + ",";
        return got;
    }
    case Step::Read1: {
        char to = 0;
        return std::to_string(std::fread(&to, 1, 1, file)) + ":" + std::to_string(to);
    }
    case Step::ReadEmpty: {
        char to[4];
        return std::to_string(std::fread(to, 0, 4, file)) + std::to_string(std::fread(to, 4, 0, file));
    }
    case Step::Read3:
    case Step::Read700: {
        std::string to(step == Step::Read3 ? 3 : 700, '\0');
        to.resize(std::fread(to.data(), 1, to.size(), file));
        return to;
    }
    case Step::SeekSet: return std::to_string(std::fseek(file, argument, SEEK_SET));
    case Step::SeekCur: return std::to_string(std::fseek(file, argument, SEEK_CUR));
    case Step::SeekEnd: return std::to_string(std::fseek(file, argument, SEEK_END));
    case Step::Length: {
        struct stat st;
        fstat(fileno(file), &st);
        return std::to_string(st.st_size);
    }
    case Step::Error: return std::to_string(std::ferror(file) != 0);
    }
    return "";
}

std::string runOnDos(DosStream* stream, Step step, long argument)
{
    switch (step) {
    case Step::Getc: return std::to_string(streamGetc(stream));
    case Step::Getcs: {
        std::string got;
        for (long i = 0; i < argument; ++i)
            got += std::to_string(streamGetc(stream)) + ",";
        return got;
    }
    case Step::Read1: {
        char to = 0;
        return std::to_string(streamRead(&to, 1, 1, stream)) + ":" + std::to_string(to);
    }
    case Step::ReadEmpty: {
        char to[4];
        return std::to_string(streamRead(to, 0, 4, stream)) + std::to_string(streamRead(to, 4, 0, stream));
    }
    case Step::Read3:
    case Step::Read700: {
        std::string to(step == Step::Read3 ? 3 : 700, '\0');
        to.resize(streamRead(to.data(), 1, to.size(), stream));
        return to;
    }
    case Step::SeekSet: return std::to_string(streamSeek(stream, argument, 0));
    case Step::SeekCur: return std::to_string(streamSeek(stream, argument, 1));
    case Step::SeekEnd: return std::to_string(streamSeek(stream, argument, 2));
    case Step::Length: return std::to_string(streamLength(stream));
    case Step::Error: return std::to_string(streamError(stream));
    }
    return "";
}

struct Script {
    const char* name;
    std::vector<std::pair<Step, long>> steps;
};

TEST(DosStream, ReadsAsTheHostLibraryDoes)
{
    ScratchDir scratch;
    scratch.write("f", sampleBytes());
    const std::vector<Script> scripts = {
        // vondle: the header by getc, a seek to the table, entries by getc.
        {"header then table", {{Step::Getc, 0}, {Step::Getc, 0}, {Step::Read3, 0}, {Step::Length, 0},
                               {Step::Getc, 0}, {Step::SeekSet, 0x1C}, {Step::Getc, 0}, {Step::Read3, 0}}},
        // tresk: two bytes, the header size at 8, then blocks from the header's end.
        {"kind then blocks", {{Step::Getc, 0}, {Step::Getc, 0}, {Step::SeekSet, 8}, {Step::Getc, 0},
                              {Step::Getc, 0}, {Step::SeekSet, 32}, {Step::Read700, 0}, {Step::Read700, 0},
                              {Step::Read700, 0}, {Step::Read700, 0}, {Step::Getc, 0}, {Step::Error, 0}}},
        // A read across the buffer's edge after buffered getc calls.
        {"getc then a long read", {{Step::Getc, 0}, {Step::Read700, 0}, {Step::Getc, 0}, {Step::Read700, 0}}},
        // Past the end: every later read is the end too; a seek back reads true bytes.
        {"past the end and back", {{Step::SeekSet, 1998}, {Step::Getc, 0}, {Step::Getc, 0}, {Step::Getc, 0},
                                   {Step::Getc, 0}, {Step::Read3, 0}, {Step::SeekSet, 5}, {Step::Getc, 0},
                                   {Step::SeekSet, 5000}, {Step::Getc, 0}, {Step::Error, 0}}},
        // The length leaves the position where it was, buffer or not.
        {"length in the middle", {{Step::Read3, 0}, {Step::Getc, 0}, {Step::Length, 0}, {Step::Getc, 0},
                                  {Step::Read3, 0}}},
        {"relative seeks", {{Step::Getc, 0}, {Step::SeekCur, 10}, {Step::Getc, 0}, {Step::SeekCur, -5},
                            {Step::Read3, 0}, {Step::SeekEnd, -2}, {Step::Read3, 0}, {Step::Getc, 0}}},
        // One byte left in the buffer, then a read that takes it first.
        {"the last buffered byte", {{Step::Getcs, 511}, {Step::Read3, 0}, {Step::Getc, 0}}},
        {"single bytes and empty reads", {{Step::Read1, 0}, {Step::ReadEmpty, 0}, {Step::Getc, 0},
                                          {Step::Read1, 0}, {Step::SeekEnd, 0}, {Step::Read1, 0}}},
    };
    for (bool unbuffered : {false, true}) {
        for (const Script& script : scripts) {
            SCOPED_TRACE(std::string(script.name) + (unbuffered ? ", unbuffered" : ", buffered"));
            std::FILE* host = std::fopen(scratch.file("f").c_str(), "rb");
            ASSERT_NE(host, nullptr);
            DosStream* dos = openStream(scratch.file("f"));
            ASSERT_NE(dos, nullptr);
            if (unbuffered) {
                std::setvbuf(host, nullptr, _IONBF, 0);
                streamSetUnbuffered(dos, true);
            }
            for (std::size_t i = 0; i < script.steps.size(); ++i) {
                auto [step, argument] = script.steps[i];
                EXPECT_EQ(runOnDos(dos, step, argument), runOnHost(host, step, argument)) << "step " << i;
            }
            std::fclose(host);
            EXPECT_EQ(streamClose(dos), 0);
        }
    }
}

TEST(DosStream, AFailedReadIsAnErrorThatStays)
{
    ScratchDir scratch;
    // Reading a folder's descriptor fails, as a read with the carry set does.
    DosStream* stream = openStream(scratch.path());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(streamGetc(stream), -1);
    EXPECT_TRUE(streamError(stream));
    char to[4];
    EXPECT_EQ(streamRead(to, 1, sizeof to, stream), 0u);
    EXPECT_TRUE(streamError(stream));
    EXPECT_EQ(streamSeek(stream, 0, 0), -1);
    streamClose(stream);
}

// tresk reads its two files by turns: every stream open at once reads its
// own file, through its own buffer.
TEST(DosStream, StreamsOpenAtOnceReadTheirOwnFiles)
{
    ScratchDir scratch;
    std::vector<std::string> contents;
    std::vector<DosStream*> streams;
    for (int i = 0; i < 8; ++i) {
        std::string name = std::to_string(i);
        std::string bytes = sampleBytes().substr(static_cast<std::size_t>(i) * 100, 1200);
        scratch.write(name, bytes);
        DosStream* stream = openStream(scratch.file(name));
        if (!stream)
            break;
        contents.push_back(bytes);
        streams.push_back(stream);
    }
    // tresk keeps two files open, vondle one.
    ASSERT_GE(streams.size(), 2u);
    for (std::size_t at = 0; at < 1200; at += 600) {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            SCOPED_TRACE("stream " + std::to_string(i) + " at " + std::to_string(at));
            EXPECT_EQ(streamGetc(streams[i]), static_cast<unsigned char>(contents[i][at]));
            std::string rest(599, '\0');
            EXPECT_EQ(streamRead(rest.data(), 1, rest.size(), streams[i]), rest.size());
            EXPECT_EQ(rest, contents[i].substr(at + 1, 599));
        }
    }
    for (DosStream* stream : streams)
        EXPECT_EQ(streamClose(stream), 0);
}

TEST(DosStream, StreamsAreFreedWhenClosed)
{
    ScratchDir scratch;
    scratch.write("f", "x");
    std::vector<DosStream*> streams;
    while (DosStream* stream = openStream(scratch.file("f")))
        streams.push_back(stream);
    ASSERT_FALSE(streams.empty());
    // A handle DOS will not close (here: closed already) is EOF from
    // fclose, and its stream is free all the same.
    close(streams.back()->handle);
    EXPECT_EQ(streamClose(streams.back()), -1);
    streams.pop_back();
    for (DosStream* stream : streams)
        streamClose(stream);
    DosStream* again = openStream(scratch.file("f"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(streamGetc(again), 'x');
    streamClose(again);
}

// A pipe cannot seek, as a handle DOS refuses a seek on: what is read
// next would come from the wrong place, so the stream's error is set, and
// tresk and vondle report a read error.
TEST(DosStream, AFailedSeekOrLengthIsAnError)
{
    for (bool lengthFirst : {false, true}) {
        SCOPED_TRACE(lengthFirst ? "length" : "seek");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(write(ends[1], "MZ\1\2\3\4\5\6\7\10", 10), 10);
        DosStream* stream = streamOnHandle(static_cast<std::uint16_t>(ends[0]));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(streamGetc(stream), 'M');
        if (lengthFirst) {
            streamLength(stream);
        } else {
            EXPECT_EQ(streamSeek(stream, 8, 0), -1);
            EXPECT_EQ(streamGetc(stream), -1);
        }
        EXPECT_TRUE(streamError(stream));
        EXPECT_EQ(streamSeek(stream, 0, 0), -1);
        streamClose(stream);
        close(ends[1]);
    }
}

// Standard output in text mode, on a file of the scratch folder.
std::string writtenInTextMode(const std::vector<std::string>& pieces, long room, bool& allWritten)
{
    ScratchDir scratch;
    std::string path = scratch.file("out");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    DosStream stream = dosStandardOutput;
    stream.handle = static_cast<std::uint16_t>(fd);
    writeRoom = room;
    allWritten = true;
    for (const std::string& piece : pieces)
        allWritten = streamWrite(piece.data(), 1, piece.size(), &stream) == piece.size() && allWritten;
    writeRoom = -1;
    close(fd);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string bytes;
    for (int c; (c = std::getc(file)) != EOF;)
        bytes += static_cast<char>(c);
    std::fclose(file);
    return bytes;
}

TEST(DosStream, TextModeWritesEachLineEndAsCrLf)
{
    // Lines longer than the stream's own block, line ends at its edges.
    std::string longLine(600, 'a');
    std::string edge(254, 'b');
    struct Case {
        std::vector<std::string> pieces;
        std::string expected;
    } cases[] = {
        {{"\n\nTRESK\n"}, "\r\n\r\nTRESK\r\n"},
        {{"no line end"}, "no line end"},
        {{"", "\n", ""}, "\r\n"},
        {{longLine + "\n" + longLine}, longLine + "\r\n" + longLine},
        {{edge + "\n\n" + edge + "\n"}, edge + "\r\n\r\n" + edge + "\r\n"},
        {{"\t\t\t1   : x\r"}, "\t\t\t1   : x\r"},
        {{"x"}, "x"},
        {{std::string(255, 'c') + "\n"}, std::string(255, 'c') + "\r\n"},
    };
    for (const Case& c : cases) {
        bool allWritten;
        EXPECT_EQ(writtenInTextMode(c.pieces, -1, allWritten), c.expected);
        EXPECT_TRUE(allWritten);
    }
}

TEST(DosStream, AShortWriteIsAFullDisk)
{
    bool allWritten;
    std::string kept = writtenInTextMode({"12345\n", "more"}, 4, allWritten);
    EXPECT_FALSE(allWritten);
    EXPECT_EQ(kept, "1234");
    EXPECT_EQ(streamWriteError(), ENOSPC);
}

// Standard output on `fd` for the length of one test's writes.
class StandardOutputOn {
public:
    StandardOutputOn(int target, int fd) : target_(target), saved_(dup(target))
    {
        std::fflush(nullptr);
        dup2(fd, target);
    }
    ~StandardOutputOn()
    {
        dup2(saved_, target_);
        close(saved_);
    }

private:
    int target_;
    int saved_;
};

std::string contentsOf(const std::string& path)
{
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    for (int c; file && (c = std::getc(file)) != EOF;)
        bytes += static_cast<char>(c);
    if (file)
        std::fclose(file);
    return bytes;
}

// The programs' report goes to handle 1 and their messages to handle 2,
// each "\n" as CR LF, so that `tresk a b >report` keeps the messages on the
// screen.
TEST(DosStream, TheStandardStreamsWriteTheirOwnHandles)
{
    ScratchDir scratch;
    int out = open(scratch.file("1").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(scratch.file("2").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    {
        StandardOutputOn outputs(1, out);
        StandardOutputOn errors(2, err);
        EXPECT_FALSE(streamError(&dosStandardOutput));
        EXPECT_FALSE(streamError(&dosStandardError));
        EXPECT_EQ(streamWrite("report\n", 1, 7, &dosStandardOutput), 7u);
        EXPECT_EQ(streamWrite("message\n", 1, 8, &dosStandardError), 8u);
        EXPECT_EQ(streamClose(&dosStandardOutput), 0);
        EXPECT_EQ(streamClose(&dosStandardError), 0);
    }
    close(out);
    close(err);
    EXPECT_EQ(contentsOf(scratch.file("1")), "report\r\n");
    EXPECT_EQ(contentsOf(scratch.file("2")), "message\r\n");
}

// A write DOS refuses (here: on a handle open for reading only) is EIO,
// after a full disk as before it, and the stream's error: fclose of
// standard output says so.
TEST(DosStream, ARefusedWriteIsAnInputOutputError)
{
    bool allWritten;
    writtenInTextMode({"12345"}, 2, allWritten);
    ASSERT_EQ(streamWriteError(), ENOSPC);
    int readOnly = open("/dev/null", O_RDONLY);
    {
        StandardOutputOn outputs(1, readOnly);
        EXPECT_EQ(streamWrite("report\n", 1, 7, &dosStandardOutput), 0u);
        std::string longLine(600, 'r');
        EXPECT_EQ(streamWrite(longLine.data(), 1, longLine.size(), &dosStandardOutput), 0u);
        EXPECT_TRUE(streamError(&dosStandardOutput));
        EXPECT_EQ(streamClose(&dosStandardOutput), -1);
    }
    close(readOnly);
    EXPECT_EQ(streamWriteError(), EIO);
    dosStandardOutput.error = false;
}

}  // namespace
