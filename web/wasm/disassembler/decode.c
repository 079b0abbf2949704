// SPDX-License-Identifier: BSD-2-Clause
// What the page uses of Zydis (web/engine/disassembler.js calls it): 16-bit
// real-mode code, as an MS-DOS program runs it on the 8086 to the 386 and
// their x87, decoded and written in Intel syntax, lower case, numbers in
// upper-case hexadecimal as an assembler reads them (0FEh, 10Fh), every
// memory operand with its size, a relative branch's address as its
// absolute 16-bit target.
//
// disassemble() fills one fixed-layout record per instruction; the
// static_asserts below hold the layout that web/engine/disassembler.js reads.
#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#include <Zydis/Zydis.h>

// Where an operand's bytes lie within an instruction, so that the page
// can say which operand a relocated word of the program is.
enum PartKind {
    kImmediate = 1,
    kDisplacement = 2,
    kPointerOffset = 3,   // of a far pointer: its offset word (or double word)
    kPointerSegment = 4,  // and its segment word
};

struct Part {
    uint8_t start;   // from the instruction's first byte
    uint8_t length;  // in bytes
    uint8_t kind;    // a PartKind
    uint8_t unused;
};

// A displacement and two immediates are all an instruction can hold
// (a far pointer's offset and segment are Zydis's two immediates).
enum { kMaxParts = 3, kMnemonicSize = 24, kTextSize = 96 };

struct Line {
    uint32_t offset;  // of its first byte in the buffer
    uint32_t length;
    uint32_t target;  // a relative branch's target IP
    uint8_t invalid;  // the byte at offset begins no instruction
    uint8_t branch;   // a relative jump or call
    uint8_t partCount;
    uint8_t unused;
    struct Part parts[kMaxParts];
    char mnemonic[kMnemonicSize];
    char text[kTextSize];
};

static_assert(sizeof(struct Part) == 4, "a part is 4 bytes");
static_assert(offsetof(struct Part, start) == 0 && offsetof(struct Part, length) == 1 &&
              offsetof(struct Part, kind) == 2, "a part's fields");
static_assert(offsetof(struct Line, offset) == 0 && offsetof(struct Line, length) == 4 &&
              offsetof(struct Line, target) == 8 && offsetof(struct Line, invalid) == 12 &&
              offsetof(struct Line, branch) == 13 && offsetof(struct Line, partCount) == 14,
              "a line's numbers");
static_assert(offsetof(struct Line, parts) == 16 && offsetof(struct Line, mnemonic) == 28 &&
              offsetof(struct Line, text) == 52, "a line's parts and texts");
static_assert(sizeof(struct Line) == 148, "a line is 148 bytes");
static_assert(sizeof(((ZydisDecodedInstructionRaw*)0)->imm) /
              sizeof(((ZydisDecodedInstructionRaw*)0)->imm[0]) + 1 == kMaxParts,
              "a displacement and each immediate Zydis reads");

static void copyText(char* to, size_t size, const char* from)
{
    size_t n = 0;
    for (; from[n] != '\0' && n + 1 < size; ++n)
        to[n] = from[n];
    to[n] = '\0';
}

// A byte that begins no instruction: "db 0FEh", "db 9h", its number
// written as the formatter writes numbers.
static void writeInvalid(struct Line* line, uint32_t offset, uint8_t byte)
{
    static const char digits[] = "0123456789ABCDEF";
    char text[8] = "db ";
    char* at = text + 3;
    uint8_t firstDigit = byte >= 0x10 ? byte >> 4 : byte;
    if (firstDigit >= 0xA)
        *at++ = '0';
    if (byte >= 0x10)
        *at++ = digits[byte >> 4];
    *at++ = digits[byte & 0xF];
    *at++ = 'h';
    *at = '\0';
    *line = (struct Line){.offset = offset, .length = 1, .invalid = 1};
    copyText(line->mnemonic, sizeof line->mnemonic, "db");
    copyText(line->text, sizeof line->text, text);
}

static void addPart(struct Line* line, uint8_t start, uint8_t bits, uint8_t kind)
{
    if (bits != 0)
        line->parts[line->partCount++] = (struct Part){start, bits / 8, kind, 0};
}

static int isFarPointer(const ZydisDecodedOperand* operands, uint8_t count)
{
    for (uint8_t n = 0; n < count; ++n)
        if (operands[n].type == ZYDIS_OPERAND_TYPE_POINTER)
            return 1;
    return 0;
}

static void writeBranch(struct Line* line, const ZydisDecodedInstruction* instruction,
                        const ZydisDecodedOperand* operands, uint16_t ip)
{
    for (uint8_t n = 0; n < instruction->operand_count; ++n) {
        ZyanU64 target;
        if (operands[n].type == ZYDIS_OPERAND_TYPE_IMMEDIATE && operands[n].imm.is_relative &&
            ZYAN_SUCCESS(ZydisCalcAbsoluteAddress(instruction, &operands[n], ip, &target))) {
            line->branch = 1;
            line->target = (uint32_t)target;
            return;
        }
    }
}

static void writeInstruction(struct Line* line, uint32_t offset, uint16_t ip, const ZydisFormatter* formatter,
                             const ZydisDecodedInstruction* instruction, const ZydisDecodedOperand* operands)
{
    *line = (struct Line){.offset = offset, .length = instruction->length};
    copyText(line->mnemonic, sizeof line->mnemonic, ZydisMnemonicGetString(instruction->mnemonic));
    // The text is long enough for any instruction of 15 bytes; were it
    // not, the mnemonic alone would still say what the bytes are.
    if (!ZYAN_SUCCESS(ZydisFormatterFormatInstruction(formatter, instruction, operands,
                                                      instruction->operand_count_visible, line->text,
                                                      sizeof line->text, ip, ZYAN_NULL)))
        copyText(line->text, sizeof line->text, line->mnemonic);
    if (instruction->attributes & ZYDIS_ATTRIB_IS_RELATIVE)
        writeBranch(line, instruction, operands, ip);
    const ZydisDecodedInstructionRaw* raw = &instruction->raw;
    addPart(line, raw->disp.offset, raw->disp.size, kDisplacement);
    int far = isFarPointer(operands, instruction->operand_count);
    addPart(line, raw->imm[0].offset, raw->imm[0].size, far ? kPointerOffset : kImmediate);
    addPart(line, raw->imm[1].offset, raw->imm[1].size, far ? kPointerSegment : kImmediate);
}

static void initFormatter(ZydisFormatter* formatter)
{
    ZydisFormatterInit(formatter, ZYDIS_FORMATTER_STYLE_INTEL);
    ZydisFormatterSetProperty(formatter, ZYDIS_FORMATTER_PROP_FORCE_SIZE, ZYAN_TRUE);
    ZydisFormatterSetProperty(formatter, ZYDIS_FORMATTER_PROP_FORCE_SCALE_ONE, ZYAN_FALSE);
    ZydisFormatterSetProperty(formatter, ZYDIS_FORMATTER_PROP_HEX_PREFIX, (ZyanUPointer)ZYAN_NULL);
    ZydisFormatterSetProperty(formatter, ZYDIS_FORMATTER_PROP_HEX_SUFFIX, (ZyanUPointer) "h");
    // A leading 0 where a number begins with a letter, as an assembler
    // reads it. Zydis 4.0.0's ZydisFormatterSetProperty has no case for
    // this property and refuses it, so there the flag it sets is set
    // directly. Zydis writes the 0 only before a number wider than its
    // padding: no padding at all.
    if (!ZYAN_SUCCESS(ZydisFormatterSetProperty(formatter, ZYDIS_FORMATTER_PROP_HEX_FORCE_LEADING_NUMBER, ZYAN_TRUE)))
        formatter->hex_force_leading_number = ZYAN_TRUE;
    ZydisFormatterSetProperty(formatter, ZYDIS_FORMATTER_PROP_ADDR_PADDING_ABSOLUTE, ZYDIS_PADDING_DISABLED);
    ZydisFormatterSetProperty(formatter, ZYDIS_FORMATTER_PROP_DISP_PADDING, ZYDIS_PADDING_DISABLED);
    ZydisFormatterSetProperty(formatter, ZYDIS_FORMATTER_PROP_IMM_PADDING, ZYDIS_PADDING_DISABLED);
}

// Decodes up to maxCount instructions from size bytes, the first at
// the instruction pointer ip, into lines; returns how many. An
// instruction that does not decode, or that the bytes end inside, gives
// a line of its first byte alone, so that every line moves on.
uint32_t disassemble(const uint8_t* bytes, uint32_t size, uint32_t ip, struct Line* lines, uint32_t maxCount)
{
    ZydisDecoder decoder;
    ZydisFormatter formatter;
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_REAL_16, ZYDIS_STACK_WIDTH_16);
    initFormatter(&formatter);
    uint32_t count = 0;
    uint32_t offset = 0;
    while (offset < size && count < maxCount) {
        ZydisDecodedInstruction instruction;
        ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
        uint16_t at = (uint16_t)(ip + offset);
        if (ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, bytes + offset, size - offset, &instruction, operands)))
            writeInstruction(&lines[count], offset, at, &formatter, &instruction, operands);
        else
            writeInvalid(&lines[count], offset, bytes[offset]);
        offset += lines[count].length;
        ++count;
    }
    return count;
}
