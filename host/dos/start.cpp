// SPDX-License-Identifier: BSD-2-Clause
// Start-up of a DOS program. DOS enters it with CS:IP and SS:SP as the MZ
// header gives them (host/dos/dos.ld: one 64 KiB segment, code at offset 0,
// the stack at its top) and DS = ES = the program segment prefix (PSP).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "command_line.h"
#include "heap.h"

// The first instructions are plain 8086 code: on an 8086 or a 286 the
// 32-bit instructions the compiler emits would crash the machine, so the
// processor is told first. FLAGS bits 12-15 cannot be cleared on an 8086
// and cannot be set in real mode on a 286.
asm(R"(
    .pushsection .text.start, "ax"
    .code16
    .globl _start
_start:
    pushf
    popw    %ax
    movw    %ax, %cx
    andw    $0x0FFF, %ax
    pushw   %ax
    popf
    pushf
    popw    %ax
    andw    $0xF000, %ax
    cmpw    $0xF000, %ax
    je      .Lbefore386
    movw    %cx, %ax
    orw     $0x7000, %ax
    pushw   %ax
    popf
    pushf
    popw    %ax
    pushw   %cx
    popf
    testw   $0x7000, %ax
    jz      .Lbefore386

    # A 386: one segment for everything, the PSP's segment kept for the
    # command tail. .bss is zeroed, since DOS leaves whatever was there.
    movw    %ds, %bx
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    cld
    movw    $__bss_start, %di
    movw    $__bss_end, %cx
    subw    %di, %cx
    xorb    %al, %al
    rep stosb
    # The compiler's code addresses the stack through ESP and EBP: their
    # upper halves must be 0.
    movzwl  %sp, %esp
    xorl    %ebp, %ebp
    movzwl  %bx, %ebx
    pushl   %ebx
    calll   dosStart

.Lbefore386:
    pushw   %cs
    popw    %ds
    movw    $0x4000, %ax
    movw    $2, %bx
    movw    $(.Lneeds386End - .Lneeds386), %cx
    movw    $.Lneeds386, %dx
    int     $0x21
    movw    $0x4C01, %ax
    int     $0x21
.Lneeds386:
    .ascii  "This program needs a 386 or later processor.\r\n"
.Lneeds386End:
    .code16gcc
    .popsection
)");

extern "C" {
// host/dos/dos.ld: the heap lies between them, the stack above.
extern char __bss_end[];
extern char __heap_end[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
}

int programMain(int argc, char** argv) asm("main");

namespace {

// A byte of another segment: the PSP lies 256 bytes below this one.
std::uint8_t farByte(std::uint16_t segment, std::uint16_t offset)
{
    std::uint8_t byte;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(byte)
                 : "r"(segment), "r"(static_cast<std::uint32_t>(offset))
                 : "memory");
    return byte;
}

char commandTail[kCommandTailMax];
char wordStorage[kCommandTailStorage];
// The program's path, the words, and the null behind them.
char* words[kCommandTailMaxWords + 2];

}  // namespace

extern "C" [[noreturn]] void dosStart(std::uint32_t psp)
{
    heapInit(__bss_end, static_cast<std::size_t>(__heap_end - __bss_end));
    for (void (**constructor)() = __init_array_start; constructor != __init_array_end; ++constructor)
        (*constructor)();

    auto segment = static_cast<std::uint16_t>(psp);
    std::size_t length = farByte(segment, 0x80);
    if (length > kCommandTailMax)
        length = kCommandTailMax;
    for (std::size_t i = 0; i < length; ++i)
        commandTail[i] = static_cast<char>(farByte(segment, static_cast<std::uint16_t>(0x81 + i)));
    // The programs never look at their own path.
    static char programName[] = "";
    words[0] = programName;
    int count = splitCommandTail(commandTail, length, wordStorage, words + 1, kCommandTailMaxWords);
    words[count + 1] = nullptr;
    int status = programMain(count + 1, words);
    exit(status);
}
