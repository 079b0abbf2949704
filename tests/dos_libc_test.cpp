// SPDX-License-Identifier: BSD-2-Clause
// The part of the C library that the DOS build brings itself, built and
// run here, so that a fault in it shows without DOSBox: the formatter
// against this host's own vsnprintf, the command tail, the heap, and the
// 64-bit division against this host's division.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "command_line.h"
#include "compiler_helpers.h"
#include "format.h"
#include "heap.h"

namespace {

// ---- formatText ----

constexpr std::size_t kFormatBuffer = 1200;

// What a formatter left in a buffer of `size` bytes (the rest of it
// prefilled, so that a byte written past `size` shows) and what it returned.
struct Formatted {
    std::string bytes;
    int length;
};

Formatted formatWith(bool host, std::size_t size, const char* format, std::va_list args)
{
    std::string buffer(kFormatBuffer, '\x7F');
    char* target = size == 0 ? nullptr : buffer.data();
    int length = host ? std::vsnprintf(target, size, format, args)
                      : formatText(target, size, format, args);
    return {buffer, length};
}

// formatText and vsnprintf on one format and its arguments, in buffers of
// no bytes, one byte, half the text, exactly the text (no room for the
// NUL), the text and its NUL, and ample room.
void compareWithHost(const char* format, std::va_list args)
{
    SCOPED_TRACE(format);
    std::va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    ASSERT_GE(length, 0);
    ASSERT_LT(static_cast<std::size_t>(length), kFormatBuffer);
    auto whole = static_cast<std::size_t>(length);
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, whole / 2, whole, whole + 1, kFormatBuffer}) {
        SCOPED_TRACE("buffer of " + std::to_string(size));
        std::va_list forHost;
        std::va_list forUs;
        va_copy(forHost, args);
        va_copy(forUs, args);
        Formatted expected = formatWith(true, size, format, forHost);
        Formatted actual = formatWith(false, size, format, forUs);
        va_end(forHost);
        va_end(forUs);
        EXPECT_EQ(actual.length, expected.length);
        EXPECT_EQ(actual.bytes, expected.bytes);
    }
}

// gcc checks each case's arguments against its format.
void expectLikeHost(const char* format, ...) __attribute__((format(printf, 1, 2)));
void expectLikeHost(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    compareWithHost(format, args);
    va_end(args);
}

// For a flag that C says is ignored where it stands (0 beside -), which
// gcc's check reports as a mistake.
void expectIgnoredFlagsLikeHost(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    compareWithHost(format, args);
    va_end(args);
}

int formatOurs(char* buffer, std::size_t size, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    int length = formatText(buffer, size, format, args);
    va_end(args);
    return length;
}

TEST(DosFormat, TheProgramsFormats)
{
    expectLikeHost("\n\nFile not found: %s\n", "PROG.EXE");
    expectLikeHost("\nFile1: %s", "");
    expectLikeHost("Invalid Argument: %i\n\n", 1);
    expectLikeHost("%-28s= %s\n", "Program", "PROG.EXE");
    expectLikeHost("%-28s= %i\n", "Overlay Number", static_cast<std::int16_t>(0x8000));
    expectLikeHost("%-28s= %i\n", "Overlay Number", static_cast<std::int16_t>(0x7FFF));
    expectLikeHost("%-28s= %i\n", "Number of relocation items", static_cast<std::int16_t>(0xFFFF));
    for (unsigned n : {0u, 1u, 9999u, 10000u, 123456u}) {
        expectLikeHost("%-4d: %04X:%04X - %05" PRIX32 "h", static_cast<int>(n), 0x1234u,
                       0x0005u, std::uint32_t{0x12345});
    }
    for (unsigned word : {0u, 0xFu, 0xFFFFu}) {
        expectLikeHost("%-28s= %04Xh\n", "Checksum", word);
        expectLikeHost("%02X", word);
    }
    for (std::uint32_t address : {0u, 0xFFFFFu, 0x100000u, 0xFFFFFFFFu}) {
        expectLikeHost("%-28s= %04X:%04X - %05" PRIX32 "h\n", "CS:IP", 0xFFFFu, 0xFFFFu, address);
        expectLikeHost("%5lX", static_cast<unsigned long>(address));
    }
    for (std::uint64_t length : {std::uint64_t{0}, std::uint64_t{0xFFFFFFFF}, std::uint64_t{1} << 32,
                                 std::uint64_t{10000000000000000000u}, UINT64_MAX}) {
        expectLikeHost("%-28s= %" PRIX64 "h - %" PRIu64 "d\n", "Program size", length, length);
        expectLikeHost("%llX %llu", static_cast<unsigned long long>(length),
                       static_cast<unsigned long long>(length));
    }
    for (long value : {0L, -1L, LONG_MIN, LONG_MAX})
        expectLikeHost("%li", value);
    expectLikeHost("plain text\twith a tab\n");
}

TEST(DosFormat, SignedValuesAndFlags)
{
    for (int value : {0, 1, -1, 42, -42, INT_MAX, INT_MIN}) {
        expectLikeHost("[%d] [%i] [%12d] [%-12d] [%012d] [%2d] [%-1d] [%19i]", value, value, value,
                       value, value, value, value, value);
        expectIgnoredFlagsLikeHost("[%-012d] [%0-8i]", value, value);
    }
    for (long long value : {0LL, -1LL, 1LL << 40, -(1LL << 40), LLONG_MIN, LLONG_MAX})
        expectLikeHost("[%lld] [%20lld] [%-20lld] [%020lld]", value, value, value, value);
}

TEST(DosFormat, UnsignedValuesAndFlags)
{
    for (unsigned value : {0u, 1u, 0x7Fu, 0x80u, 0xFFu, 0x8000u, 0xFFFFu, 0x10000u, 0x80000000u, 0xFFFFFFFFu}) {
        expectLikeHost("[%u] [%X] [%10u] [%-10X] [%010X] [%2X] [%19u] [%-39X] [%08X]", value, value, value,
                       value, value, value, value, value, value);
        expectIgnoredFlagsLikeHost("[%-010X] [%0-9u]", value, value);
    }
}

TEST(DosFormat, Strings)
{
    std::string longText(700, 'L');
    for (std::size_t i = 0; i < longText.size(); i += 7)
        longText[i] = static_cast<char>('a' + i % 26);
    expectLikeHost("[%s] [%5s] [%-5s]", "", "", "");
    expectLikeHost("[%s] [%3s] [%-3s] [%7s] [%-7s]", "wider", "wider", "wider", "wider", "wider");
    expectLikeHost("%s|%s", longText.c_str(), longText.c_str() + 500);
    expectLikeHost("\xE8\xFF %s \x80", "\xC7\xA0");
}

// What no program prints with is refused, where a guess would print a
// wrong line.
TEST(DosFormat, ConversionsItCannotHandle)
{
    char buffer[32];
    for (const char* format : {"%f", "%p", "%n", "%q", "text %", "%5", "%lf", "%x", "%c", "%%", "%+d", "% d",
                               "%*d", "%.3d", "%5.2s", "%hd", "%hhu", "%jd", "%zu", "%td"}) {
        SCOPED_TRACE(format);
        EXPECT_LT(formatOurs(buffer, sizeof buffer, format, 1.0), 0);
        // What came before the bad conversion is kept, and ended.
        EXPECT_LT(std::strlen(buffer), sizeof buffer);
    }
}

// ---- the command tail ----

struct TailCase {
    const char* label;
    std::string bytes;  // from PSP offset 0x81 on
    std::size_t count;  // the count byte at 0x80
    std::vector<std::string> words;
};

// A tail as DOS leaves it: the typed bytes, their count, and the CR.
TailCase typed(const char* label, const std::string& text, std::vector<std::string> words)
{
    return {label, text + "\r", text.size(), std::move(words)};
}

// Sixty-four one-letter words between single blanks: the longest tail,
// holding the most words.
std::string fullTail()
{
    std::string tail;
    for (int i = 0; i < 64; ++i)
        tail += std::string(i == 0 ? "" : " ") + static_cast<char>('a' + i % 26);
    return tail;
}

TEST(DosCommandTail, Words)
{
    std::string full = fullTail();
    ASSERT_EQ(full.size(), kCommandTailMax);
    std::vector<std::string> fullWords;
    for (char c : full)
        if (c != ' ')
            fullWords.push_back(std::string(1, c));
    std::string high = "\x80\xA0\xE8\xFF";
    const TailCase cases[] = {
        typed("empty", "", {}),
        {"empty, no CR", "", 0, {}},
        typed("only blanks", "   \t  \t", {}),
        typed("one word, as DOS passes it: after a blank", " a.exe", {"a.exe"}),
        typed("two words", " a b", {"a", "b"}),
        typed("tabs separate", "\ta\tb\t", {"a", "b"}),
        typed("leading and trailing blanks", "    first   second    ", {"first", "second"}),
        typed("mixed runs of blanks", " \t x \t\t y", {"x", "y"}),
        typed("case, quotes, wildcards and switches kept", " \"My File\" *.EXE /c -Hff a\"b",
              {"\"My", "File\"", "*.EXE", "/c", "-Hff", "a\"b"}),
        typed("no other byte separates", " a\vb\fc,d;e=f\ng", {"a\vb\fc,d;e=f\ng"}),
        typed("bytes 80h-FFh kept", " " + high + " x" + high, {high, "x" + high}),
        {"CR before the count ends the tail", " ab\rcd ef", 9, {"ab"}},
        {"CR inside a word ends it", "ab\rcd", 5, {"ab"}},
        {"CR first", "\rab", 3, {}},
        {"the count ends the tail before the CR", " abc def\r", 4, {"abc"}},
        {"a count of 0 ignores the bytes", " abc\r", 0, {}},
        {"127 bytes, 64 words", full + "\r", kCommandTailMax, fullWords},
        {"127 bytes, one word", std::string(127, 'w') + "\r", 127, {std::string(127, 'w')}},
        {"a count past 127 reads 127", std::string(200, 'w'), 200, {std::string(127, 'w')}},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The bytes in a block of their own size, so a read past them is a
        // read past the allocation.
        std::vector<char> bytes(c.bytes.begin(), c.bytes.end());
        std::vector<char> storage(kCommandTailStorage + 16, '\x7F');
        char* words[kCommandTailMaxWords] = {};
        int count = splitCommandTail(bytes.data(), c.count, storage.data(), words, kCommandTailMaxWords);
        ASSERT_EQ(count, static_cast<int>(c.words.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(words[i], c.words[static_cast<std::size_t>(i)]) << "word " << i;
        EXPECT_TRUE(std::all_of(storage.begin() + kCommandTailStorage, storage.end(),
                                [](char b) { return b == '\x7F'; }))
            << "written past the storage";
    }
}

TEST(DosCommandTail, MoreWordsThanRoom)
{
    const char tail[] = " one two three\r";
    char storage[kCommandTailStorage];
    char* untouched = storage + 1;
    char* words[3] = {nullptr, nullptr, untouched};
    EXPECT_EQ(splitCommandTail(tail, sizeof tail - 2, storage, words, 2), 3);
    EXPECT_STREQ(words[0], "one");
    EXPECT_STREQ(words[1], "two");
    EXPECT_EQ(words[2], untouched);
    EXPECT_EQ(splitCommandTail(tail, sizeof tail - 2, storage, words, 0), 3);
}

// ---- the heap ----

// Arenas of the DOS build's size (a few tens of KiB), 8-aligned so that a
// test can offset them exactly.
struct Arena {
    alignas(16) unsigned char bytes[48 * 1024];
};

bool aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % kHeapAlignment == 0; }

bool inside(const Arena& arena, const void* p, std::size_t size)
{
    auto first = reinterpret_cast<std::uintptr_t>(arena.bytes);
    auto start = reinterpret_cast<std::uintptr_t>(p);
    return start >= first && start + size <= first + sizeof arena.bytes;
}

TEST(DosHeap, BlocksAreAlignedAndApart)
{
    static Arena arena;
    // An arena that starts off the boundary still hands out aligned blocks.
    for (std::size_t offset : {0, 1, 3, 7}) {
        SCOPED_TRACE(offset);
        heapInit(arena.bytes + offset, sizeof arena.bytes - offset);
        std::vector<std::pair<unsigned char*, std::size_t>> blocks;
        for (std::size_t size = 1; size <= 40; ++size) {
            auto* block = static_cast<unsigned char*>(heapAllocate(size));
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(aligned(block));
            EXPECT_TRUE(inside(arena, block, size));
            EXPECT_GE(block, arena.bytes + offset);
            std::memset(block, static_cast<int>(size), size);
            blocks.emplace_back(block, size);
        }
        // Every block still holds its own bytes: none overlaps another, nor
        // the headers between them.
        for (auto [block, size] : blocks)
            EXPECT_TRUE(std::all_of(block, block + size, [&](unsigned char b) { return b == size; }))
                << "block of " << size;
        for (auto [block, size] : blocks)
            heapRelease(block);
    }
}

TEST(DosHeap, AllocateUntilFullThenReuse)
{
    static Arena arena;
    heapInit(arena.bytes, sizeof arena.bytes);
    std::vector<void*> blocks;
    while (void* block = heapAllocate(100)) {
        ASSERT_TRUE(inside(arena, block, 100));
        blocks.push_back(block);
    }
    // Each block costs its rounded size and one header, and little is left over.
    EXPECT_GT(blocks.size() * 104, sizeof arena.bytes * 3 / 4);

    // A freed block is found again by the next request it fits.
    void* middle = blocks[blocks.size() / 2];
    heapRelease(middle);
    EXPECT_EQ(heapAllocate(100), middle);
    EXPECT_EQ(heapAllocate(100), nullptr);

    // All freed in an order that leaves no two neighbours freed one after
    // the other: the whole arena is one block again.
    for (std::size_t parity : {1, 0})
        for (std::size_t i = parity; i < blocks.size(); i += 2)
            heapRelease(blocks[i]);
    void* whole = heapAllocate(sizeof arena.bytes - 64);
    EXPECT_EQ(whole, blocks.front());
    heapRelease(whole);
}

TEST(DosHeap, FreedNeighboursMerge)
{
    static Arena arena;
    for (bool firstFreedFirst : {true, false}) {
        SCOPED_TRACE(firstFreedFirst);
        heapInit(arena.bytes, sizeof arena.bytes);
        void* a = heapAllocate(1000);
        void* b = heapAllocate(1000);
        void* guard = heapAllocate(1);  // keeps the merged stretch from the free tail
        void* tail = heapAllocate(sizeof arena.bytes - 2200);
        ASSERT_NE(tail, nullptr);
        ASSERT_EQ(heapAllocate(1000), nullptr);
        heapRelease(firstFreedFirst ? a : b);
        heapRelease(firstFreedFirst ? b : a);
        // 2000 bytes fit only in a and b together, headers reclaimed.
        void* merged = heapAllocate(2000);
        EXPECT_EQ(merged, a);
        heapRelease(merged);
        heapRelease(guard);
        heapRelease(tail);
    }
}

TEST(DosHeap, TheComparisonsBuffersAndAGrowingString)
{
    static Arena arena;
    heapInit(arena.bytes, sizeof arena.bytes);
    // tresk's two file cursors hold a 16383-byte block each.
    void* first = heapAllocate(16383);
    void* second = heapAllocate(16383);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::memset(first, 0xA1, 16383);
    std::memset(second, 0xB2, 16383);
    // A string that doubles its capacity, each new block taken before the
    // old one is let go, again and again: freed blocks must merge and be
    // found again, or the arena runs out.
    for (int round = 0; round < 200; ++round) {
        void* held = heapAllocate(16);
        ASSERT_NE(held, nullptr);
        void* small = heapAllocate(24);  // a short-lived neighbour
        for (std::size_t capacity = 32; capacity <= 4096; capacity *= 2) {
            void* grown = heapAllocate(capacity);
            ASSERT_NE(grown, nullptr) << "round " << round << ", capacity " << capacity;
            heapRelease(held);
            held = grown;
        }
        heapRelease(small);
        heapRelease(held);
    }
    auto* a = static_cast<unsigned char*>(first);
    auto* b = static_cast<unsigned char*>(second);
    EXPECT_TRUE(std::all_of(a, a + 16383, [](unsigned char x) { return x == 0xA1; }));
    EXPECT_TRUE(std::all_of(b, b + 16383, [](unsigned char x) { return x == 0xB2; }));
}

// A block's whole cost: its size rounded up, and its header.
constexpr std::size_t cost(std::size_t size)
{
    return kHeapHeaderSize + (size + kHeapAlignment - 1) / kHeapAlignment * kHeapAlignment;
}

// Arenas cut to the byte hold exactly the blocks their size says, and the
// heap touches nothing outside them: the DOS build's budget of heap
// (host/dos/dos.ld) is counted this way, from an arena that starts where
// .bss ends, on an even address.
TEST(DosHeap, AnArenaHoldsWhatItsSizeSays)
{
    struct Case {
        const char* label;
        std::size_t offset;  // of the arena's start from an aligned address
        std::size_t size;
        std::vector<std::size_t> blocks;
    };
    const Case cases[] = {
        {"tresk's two buffers", 0, 2 * cost(16383), {16383, 16383}},
        {"the same from an even start", 2, kHeapAlignment - 2 + 2 * cost(16383), {16383, 16383}},
        {"and the smallest block behind", 2, kHeapAlignment - 2 + 2 * cost(16383) + cost(1),
         {16383, 16383, 1}},
        {"blocks of the alignment", 0, 4 * cost(kHeapAlignment),
         {kHeapAlignment, kHeapAlignment, kHeapAlignment, kHeapAlignment}},
        {"a remainder too small for a header", 0, 2 * cost(16383) + kHeapAlignment, {16383, 16383}},
        {"from an odd start", 1, kHeapAlignment - 1 + cost(1), {1}},
        {"one smallest block", 0, cost(1), {kHeapAlignment}},
        {"too small for one", 0, cost(1) - 1, {}},
        {"a few bytes", 3, 4, {}},
    };
    constexpr std::size_t kMargin = 64;
    static Arena arena;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::memset(arena.bytes, 0x5A, sizeof arena.bytes);
        unsigned char* start = arena.bytes + kMargin + c.offset;
        heapInit(start, c.size);
        for (std::size_t size : c.blocks) {
            void* block = heapAllocate(size);
            ASSERT_NE(block, nullptr) << "a block of " << size;
            std::memset(block, 0xC3, size);
        }
        EXPECT_EQ(heapAllocate(1), nullptr);
        EXPECT_TRUE(std::all_of(arena.bytes, start, [](unsigned char b) { return b == 0x5A; }));
        EXPECT_TRUE(std::all_of(start + c.size, arena.bytes + sizeof arena.bytes,
                                [](unsigned char b) { return b == 0x5A; }));
    }
}

TEST(DosHeap, SizesAtTheEdges)
{
    static Arena arena;
    heapInit(arena.bytes, sizeof arena.bytes);
    void* empty = heapAllocate(0);
    void* otherEmpty = heapAllocate(0);
    EXPECT_NE(empty, nullptr);
    EXPECT_NE(otherEmpty, nullptr);
    EXPECT_NE(empty, otherEmpty);
    EXPECT_EQ(heapAllocate(SIZE_MAX), nullptr);
    EXPECT_EQ(heapAllocate(SIZE_MAX - 3), nullptr);
    EXPECT_EQ(heapAllocate(sizeof arena.bytes), nullptr);
    heapRelease(nullptr);
    heapRelease(empty);
    heapRelease(otherEmpty);

    // An arena too small for one header and one aligned block holds nothing.
    heapInit(arena.bytes + 1, 8);
    EXPECT_EQ(heapAllocate(1), nullptr);
    heapInit(nullptr, 0);
    EXPECT_EQ(heapAllocate(1), nullptr);
}

// ---- 64-bit division and trailing zeros ----

const std::uint64_t kEdges[] = {0, 1, 2, 3, 7, 10, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000,
                                0xFFFFFFFF, 0x100000000, 0x100000001, 0x123456789ABCDEF0,
                                0x7FFFFFFFFFFFFFFF, 0x8000000000000000, 0xFFFFFFFFFFFFFFFE,
                                0xFFFFFFFFFFFFFFFF};

// Random values of every bit length, so that short and long dividends meet
// short and long divisors.
std::vector<std::uint64_t> randomValues()
{
    std::mt19937_64 random(15);
    std::vector<std::uint64_t> values(std::begin(kEdges), std::end(kEdges));
    for (int i = 0; i < 400; ++i)
        values.push_back(random() >> (random() % 64));
    return values;
}

void expectUnsignedLikeHost(std::uint64_t a, std::uint64_t b)
{
    Division64 d = divideUnsigned64(a, b);
    EXPECT_EQ(d.quotient, a / b) << a << " / " << b;
    EXPECT_EQ(d.remainder, a % b) << a << " % " << b;
}

void expectSignedLikeHost(std::int64_t a, std::int64_t b)
{
    // The one quotient that overflows is undefined on the host.
    if (a == INT64_MIN && b == -1)
        return;
    EXPECT_EQ(quotientSigned64(a, b), a / b) << a << " / " << b;
    EXPECT_EQ(remainderSigned64(a, b), a % b) << a << " % " << b;
}

TEST(DosCompilerHelpers, DivisionLikeTheHost)
{
    std::vector<std::uint64_t> values = randomValues();
    for (std::uint64_t a : values) {
        for (std::uint64_t b : values) {
            if (b == 0)
                continue;
            expectUnsignedLikeHost(a, b);
            // Negated in unsigned arithmetic, where INT64_MIN has a negation.
            auto sa = static_cast<std::int64_t>(a);
            auto sb = static_cast<std::int64_t>(b);
            expectSignedLikeHost(sa, sb);
            expectSignedLikeHost(static_cast<std::int64_t>(0 - a), sb);
            expectSignedLikeHost(sa, static_cast<std::int64_t>(0 - b));
        }
    }
    expectSignedLikeHost(INT64_MIN, 1);
    expectSignedLikeHost(INT64_MIN, 2);
    expectSignedLikeHost(INT64_MIN, INT64_MIN);
    expectSignedLikeHost(INT64_MAX, INT64_MIN);
    expectSignedLikeHost(-7, 2);
    expectSignedLikeHost(7, -2);
}

TEST(DosCompilerHelpers, DivisionByZeroDoesNotFault)
{
    Division64 d = divideUnsigned64(12345, 0);
    EXPECT_EQ(d.quotient, UINT64_MAX);
    EXPECT_EQ(d.remainder, 12345u);
}

TEST(DosCompilerHelpers, TrailingZeros)
{
    EXPECT_EQ(trailingZeros64(0), 64);
    for (int bit = 0; bit < 64; ++bit) {
        std::uint64_t one = std::uint64_t{1} << bit;
        EXPECT_EQ(trailingZeros64(one), bit);
        EXPECT_EQ(trailingZeros64(~std::uint64_t{0} << bit), bit);
        EXPECT_EQ(trailingZeros64(one | (std::uint64_t{1} << 63)), bit);
    }
    for (std::uint64_t value : randomValues()) {
        if (value != 0) {
            EXPECT_EQ(trailingZeros64(value), __builtin_ctzll(value)) << value;
        }
    }
}

}  // namespace
