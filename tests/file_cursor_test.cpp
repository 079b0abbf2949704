// SPDX-License-Identifier: BSD-2-Clause
// FileCursor over a stream whose every block read and seek is recorded, so
// the tests see how many reads a cursor makes, how large, and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "file_cursor.h"
#include "program_runner.h"
#include "scripted_stream.h"

namespace {

using tresk::FileCursor;
using tresk::kCursorBufferSize;

struct ReadCall {
    std::size_t asked;
    std::size_t delivered;
};

// The stream whose block reads are recorded, and where.
std::FILE* watchedStream = nullptr;
std::vector<ReadCall>* watchedReads = nullptr;

}  // namespace

// Every block read goes through here on its way to the C library. The count
// is taken at this level because glibc hands a cookie stream's reads to its
// callback one byte at a time when the stream is unbuffered, whatever the
// size asked of fread; on a file descriptor (the program's case) one fread
// of 16383 bytes is one read of the file.
extern "C" std::size_t fread(void* into, std::size_t size, std::size_t count, std::FILE* stream)
{
    using Fread = std::size_t (*)(void*, std::size_t, std::size_t, std::FILE*);
    static const Fread libraryFread = reinterpret_cast<Fread>(dlsym(RTLD_NEXT, "fread"));
    std::size_t delivered = libraryFread(into, size, count, stream);
    if (stream == watchedStream && watchedReads)
        watchedReads->push_back({size * count, size * delivered});
    return delivered;
}

// The cursor obtains its block buffer with new (std::nothrow); while this
// is set, that allocation fails as it does when memory is exhausted.
static bool refuseArrays = false;

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (refuseArrays)
        return nullptr;
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

// An unbuffered stream over bytes in memory, as the program sets up its
// files, with its block reads recorded.
class WatchedStream {
public:
    explicit WatchedStream(const std::string& bytes) : scripted(openScriptedStream(bytes))
    {
        std::setvbuf(scripted.get(), nullptr, _IONBF, 0);
        watchedStream = scripted.get();
        watchedReads = &reads;
    }
    ~WatchedStream()
    {
        watchedStream = nullptr;
        watchedReads = nullptr;
    }
    WatchedStream(const WatchedStream&) = delete;
    WatchedStream& operator=(const WatchedStream&) = delete;

    std::FILE* stream() const { return scripted.get(); }
    ScriptedFile& file() const { return *scripted.file; }

    ScriptedStream scripted;
    std::vector<ReadCall> reads;  // the block reads (fread calls) made on the stream
};

// Bytes without a short period, so a window served from the wrong offset
// shows; every value 0 to 255 occurs.
std::string patternBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((static_cast<std::uint32_t>(i) * 2654435761u) >> 24);
    return bytes;
}

struct Walk {
    std::string served;
    std::uint32_t endingCall = 0;  // the call that set atEnd, counted from 1; 0: none did
    bool endingCallRead = false;
};

// Calls nextByte until atEnd is set, at most `maxCalls` times.
Walk walkToEnd(FileCursor& cursor, const std::vector<ReadCall>& reads, std::uint32_t maxCalls)
{
    Walk walk;
    for (std::uint32_t call = 1; call <= maxCalls; ++call) {
        std::size_t readsBefore = reads.size();
        int value = cursor.nextByte();
        if (cursor.atEnd) {
            walk.endingCall = call;
            walk.endingCallRead = reads.size() != readsBefore;
            return walk;
        }
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 255);
        walk.served.push_back(static_cast<char>(value));
    }
    return walk;
}

struct SequentialCase {
    const char* label;
    std::uint32_t fileSize;
    std::uint32_t headerSize;
    std::uint32_t limit;
    std::size_t reads;  // one per 16383 bytes started
};

const SequentialCase kSequentialCases[] = {
    {"limit 0", 0, 0, 0, 0},
    {"limit 1", 1, 0, 1, 1},
    {"limit 16383, one block", 16383, 0, 16383, 1},
    {"limit 16384, a block and one byte", 16384, 0, 16384, 2},
    {"header 512", 512 + 1000, 512, 1000, 1},
    {"header only", 512, 512, 0, 0},
    {"three blocks and five bytes", 3 * 16383 + 5, 0, 3 * 16383 + 5, 4},
    {"header 512, exactly two blocks", 512 + 2 * 16383, 512, 2 * 16383, 2},
};

TEST(FileCursor, ServesEachByteOnceWithOneReadPerBlock)
{
    for (const SequentialCase& c : kSequentialCases) {
        SCOPED_TRACE(c.label);
        WatchedStream fake(patternBytes(c.fileSize));
        FileCursor cursor(fake.stream(), c.headerSize, c.limit, "file");
        EXPECT_TRUE(fake.reads.empty()) << "set-up reads nothing";
        EXPECT_EQ(fake.file().position, c.headerSize) << "set-up positions at the header's end";
        EXPECT_EQ(fake.file().seeks, 1) << "set-up seeks once";

        Walk walk = walkToEnd(cursor, fake.reads, c.limit + 2);
        EXPECT_EQ(walk.served, fake.file().bytes.substr(c.headerSize, c.limit));
        EXPECT_EQ(walk.endingCall, c.limit + 1) << "atEnd comes on the call made at position = limit";
        EXPECT_FALSE(walk.endingCallRead) << "the call that sets atEnd reads nothing";

        EXPECT_EQ(fake.reads.size(), c.reads);
        for (const ReadCall& call : fake.reads)
            EXPECT_EQ(call.asked, kCursorBufferSize) << "every refill asks for a whole block";
        EXPECT_EQ(fake.file().seeks, 1) << "the stream is never repositioned after set-up";
        EXPECT_EQ(fake.file().position, std::uint64_t{c.headerSize} + c.limit);

        // Ended is final: later calls leave atEnd set, read nothing and
        // leave the buffer as it was.
        std::string bufferBefore(reinterpret_cast<const char*>(cursor.buffer.get()), kCursorBufferSize);
        std::size_t readsBefore = fake.reads.size();
        for (int call = 0; call < 3; ++call) {
            cursor.nextByte();
            EXPECT_TRUE(cursor.atEnd);
        }
        EXPECT_EQ(fake.reads.size(), readsBefore);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(cursor.buffer.get()), kCursorBufferSize),
                  bufferBefore);
    }
}

TEST(FileCursor, ByteAfterFullBlockIsServedFromStartOfSecondWindow)
{
    std::string bytes = patternBytes(16384);
    bytes[16383] = '\x5A';
    WatchedStream fake(bytes);
    FileCursor cursor(fake.stream(), 0, 16384, "file");
    for (int call = 1; call <= 16383; ++call)
        cursor.nextByte();
    ASSERT_EQ(fake.reads.size(), 1u);

    EXPECT_EQ(cursor.nextByte(), 0x5A);
    EXPECT_FALSE(cursor.atEnd);
    ASSERT_EQ(fake.reads.size(), 2u);
    EXPECT_EQ(fake.reads[1].asked, kCursorBufferSize);
    EXPECT_EQ(fake.reads[1].delivered, 1u);
    EXPECT_EQ(cursor.windowStart, 16383u);
    EXPECT_EQ(cursor.buffer[0], 0x5A);
}

TEST(FileCursor, HighBytesAreNonNegativeAndNotTheEnd)
{
    WatchedStream fake(std::string("\xFF\x00\x80\xFF", 4));
    FileCursor cursor(fake.stream(), 0, 4, "file");
    for (int expected : {255, 0, 128, 255}) {
        EXPECT_EQ(cursor.nextByte(), expected);
        EXPECT_FALSE(cursor.atEnd);
    }
    cursor.nextByte();
    EXPECT_TRUE(cursor.atEnd);
}

// Takes the bytes as the comparison does: all that the buffer holds, in
// bulk, then one through nextByte, which refills at a window's edge.
std::string takeInBulk(FileCursor& cursor, std::uint32_t maxRounds)
{
    std::string taken;
    for (std::uint32_t round = 0; round < maxRounds; ++round) {
        if (std::uint32_t count = cursor.bufferedCount()) {
            taken.append(reinterpret_cast<const char*>(cursor.bufferedBytes()), count);
            cursor.skip(count);
        }
        int value = cursor.nextByte();
        if (cursor.atEnd)
            return taken;
        taken.push_back(static_cast<char>(value));
    }
    ADD_FAILURE() << "no end after " << maxRounds << " rounds";
    return taken;
}

struct ChangedFileCase {
    const char* label;
    std::uint32_t fileSize;   // what the stream holds now
    std::uint32_t headerSize;
    std::uint32_t limit;      // from the length taken earlier
    std::uint32_t served;     // the bytes the cursor may serve
};

// A stream with fewer bytes than headerSize + limit (the file shrank, or an
// MZ header claims more than the file holds) ends where its bytes end; one
// with more (the file grew) is still served only up to limit.
const ChangedFileCase kChangedFileCases[] = {
    {"shrank within the first block", 100, 0, 20000, 100},
    {"shrank to nothing", 0, 0, 500, 0},
    {"shrank within the second block", 16383 + 100, 0, 50000, 16383 + 100},
    {"shrank to exactly one block", 16383, 0, 16384, 16383},
    {"header past the end", 50, 512, 100, 0},
    {"header 512, shrank", 512 + 30, 512, 1000, 30},
    {"grew within the block", 300, 0, 100, 100},
    {"grew past a block edge", 40000, 0, 16384, 16384},
    {"header 512, grew", 512 + 2000, 512, 1000, 1000},
    // The length ends inside a later window, which the refill could fill
    // from the grown file.
    {"grew, length ends inside the third block", 60000, 0, 2 * 16383 + 100, 2 * 16383 + 100},
    {"header 512, grew, length ends inside the second block", 512 + 40000, 512, 16383 + 7,
     16383 + 7},
};

TEST(FileCursor, ServesOnlyBytesThatWereReadAndNoneBeyondLimit)
{
    for (const ChangedFileCase& c : kChangedFileCases) {
        SCOPED_TRACE(c.label);
        WatchedStream fake(patternBytes(c.fileSize));
        FileCursor cursor(fake.stream(), c.headerSize, c.limit, "file");
        Walk walk = walkToEnd(cursor, fake.reads, c.limit + 2);
        std::string expected =
            c.headerSize < c.fileSize ? fake.file().bytes.substr(c.headerSize, c.served) : "";
        EXPECT_EQ(walk.served, expected);
        EXPECT_EQ(walk.endingCall, c.served + 1);

        std::size_t readsAfterEnd = fake.reads.size();
        for (int call = 0; call < 3; ++call) {
            cursor.nextByte();
            EXPECT_TRUE(cursor.atEnd);
        }
        EXPECT_EQ(fake.reads.size(), readsAfterEnd) << "an ended cursor reads no more";
    }
}

// The comparison reads the window in bulk, past nextByte's own test of
// the limit: the window itself must end where the cursor does.
TEST(FileCursor, WindowsTakenInBulkHoldNoByteBeyondLimit)
{
    for (const ChangedFileCase& c : kChangedFileCases) {
        SCOPED_TRACE(c.label);
        WatchedStream fake(patternBytes(c.fileSize));
        FileCursor cursor(fake.stream(), c.headerSize, c.limit, "file");
        std::string expected =
            c.headerSize < c.fileSize ? fake.file().bytes.substr(c.headerSize, c.served) : "";
        EXPECT_EQ(takeInBulk(cursor, c.limit + 2), expected);
    }
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ReadErrorCase {
    const char* label;
    std::uint64_t failAt;  // file offset from which reads fail
    std::uint32_t headerSize;
};

// The file holds 40000 bytes and the cursor serves them all unless a read fails.
const ReadErrorCase kReadErrorCases[] = {
    {"first read fails", 0, 0},
    {"first read delivers some bytes, then fails", 10, 0},
    {"second block fails", 16383, 0},
    {"third block fails partway", 2 * 16383 + 7, 0},
    {"after a header of 512", 512 + 16383, 512},
};

TEST(FileCursor, ReadErrorIsReportedAndEndsWithStatus1)
{
    for (const ReadErrorCase& c : kReadErrorCases) {
        SCOPED_TRACE(c.label);
        ScratchDir scratch;
        std::string outPath = scratch.file("stdout");
        EXPECT_EXIT(
            {
                if (!std::freopen(outPath.c_str(), "w", stdout))
                    std::_Exit(2);
                WatchedStream fake(patternBytes(40000));
                fake.file().failFrom = c.failAt;
                FileCursor cursor(fake.stream(), c.headerSize, 40000 - c.headerSize, "DISK A.BIN");
                while (!cursor.atEnd)
                    cursor.nextByte();
                std::_Exit(0);  // no error was reported
            },
            testing::ExitedWithCode(1), "^$");
        EXPECT_EQ(fileText(outPath), "\n\nRead error: DISK A.BIN\n");
    }
}

TEST(FileCursor, BufferThatCannotBeHadEndsTheRunWithOutOfMemory)
{
    ScratchDir scratch;
    std::string outPath = scratch.file("stdout");
    EXPECT_EXIT(
        {
            if (!std::freopen(outPath.c_str(), "w", stdout))
                std::_Exit(2);
            WatchedStream fake(patternBytes(100));
            refuseArrays = true;
            FileCursor cursor(fake.stream(), 0, 100, "file");
            std::_Exit(0);  // the cursor went on without its buffer
        },
        testing::ExitedWithCode(1), "^$");
    EXPECT_EQ(fileText(outPath), "\n\nOut of memory\n");
}

}  // namespace
