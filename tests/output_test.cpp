// SPDX-License-Identifier: BSD-2-Clause
// The output buffer at its edges, captured: lines around the size that
// outFormat formats in place, and totals around the buffer's size, where
// a write must hand on what it holds and keep every byte in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "output.h"

namespace {

// Text in which a byte lost, doubled or moved shows: its bytes follow a
// cycle of 61, which no buffer or piece length here is a multiple of.
std::string textFrom(std::size_t start, std::size_t length)
{
    static const char cycle[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxy";
    static_assert(sizeof cycle - 1 == 61);
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = cycle[(start + i) % 61];
    return text;
}

// Everything written between the start and the end of a capture.
class Captured {
public:
    Captured() { captureOutput(&bytes_); }
    std::string finish()
    {
        captureOutput(nullptr);
        return bytes_;
    }

private:
    std::string bytes_;
};

TEST(Output, LinesAroundTheInPlaceSize)
{
    for (std::size_t length : {kOutputLineSize - 1, kOutputLineSize, kOutputLineSize + 1}) {
        SCOPED_TRACE(length);
        // The line formatted from a string and a number, so that the
        // formatting itself, not only a copy, passes the edge.
        std::string text = textFrom(0, length - 6);
        std::string expected = "before\n" + text + " 01F\n" + "after\n";
        Captured output;
        outString("before\n");
        outFormat("%s %03X\n", text.c_str(), 0x1Fu);
        outFormat("%s\n", "after");
        EXPECT_EQ(output.finish(), expected);
    }
}

enum class Writer { String, Format, Reserve, ReserveMore };

// Writes `length` bytes of the text from `start` through one of the ways
// in: a reservation of exactly what is used, or of more, as the row
// writer's is.
void writePiece(Writer writer, std::size_t start, std::size_t length)
{
    std::string text = textFrom(start, length);
    switch (writer) {
    case Writer::String: outString(text.c_str()); break;
    case Writer::Format: outFormat("%s", text.c_str()); break;
    case Writer::Reserve:
    case Writer::ReserveMore: {
        char* room = outReserve(writer == Writer::Reserve ? length : length + 5);
        std::memcpy(room, text.data(), length);
        outCommit(length);
        break;
    }
    }
}

// Pieces of lengths that wander (reservations at most kOutputReserveMax
// less the extra asked for), each way in after the other from `first` on,
// until exactly `total` bytes are written.
void writeMixed(std::size_t total, int first)
{
    const Writer writers[] = {Writer::String, Writer::Format, Writer::Reserve, Writer::ReserveMore};
    const std::size_t lengths[] = {37, 250, 1, 700, 0, 129, 251, 3000, 64};
    std::size_t written = 0;
    for (int i = 0; written < total; ++i) {
        Writer writer = writers[(first + i) % 4];
        std::size_t length = lengths[static_cast<std::size_t>(i) % std::size(lengths)];
        if ((writer == Writer::Reserve || writer == Writer::ReserveMore) && length > kOutputReserveMax - 5)
            length = kOutputReserveMax - 5;
        length = std::min(length, total - written);
        writePiece(writer, written, length);
        written += length;
    }
}

TEST(Output, TotalsAroundTheBufferSize)
{
    for (std::size_t multiple : {1, 2, 3}) {
        for (std::size_t total : {multiple * kOutputBufferSize - 1, multiple * kOutputBufferSize,
                                  multiple * kOutputBufferSize + 1}) {
            // Each way in in turn writes the last piece.
            for (int first = 0; first < 4; ++first) {
                SCOPED_TRACE(std::to_string(total) + " bytes, from writer " + std::to_string(first));
                Captured output;
                writeMixed(total, first);
                std::string bytes = output.finish();
                ASSERT_EQ(bytes.size(), total);
                EXPECT_TRUE(bytes == textFrom(0, total));
            }
        }
    }
}

// The buffer filled to one byte short of, exactly to, and one byte past
// its end, then one more piece: each way in must see the edge.
TEST(Output, EachWayInAtTheBuffersEnd)
{
    for (Writer writer : {Writer::String, Writer::Format, Writer::Reserve, Writer::ReserveMore}) {
        for (std::size_t fill : {kOutputBufferSize - 1, kOutputBufferSize, kOutputBufferSize + 1}) {
            for (std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{200}}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(writer)) + ": " + std::to_string(fill) +
                             " then " + std::to_string(length));
                Captured output;
                std::string head = textFrom(0, fill);
                outText(head.data(), head.size() - 1);
                writePiece(writer, fill - 1, 1);
                writePiece(writer, fill, length);
                std::string bytes = output.finish();
                ASSERT_EQ(bytes.size(), fill + length);
                EXPECT_TRUE(bytes == textFrom(0, fill + length));
            }
        }
    }
}

}  // namespace
