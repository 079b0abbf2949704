/* SPDX-License-Identifier: BSD-2-Clause */
/* A DOS program in one 64 KiB segment: code, data, .bss, the heap and the
   stack, with CS = DS = ES = SS. The file is an MZ executable whose 32-byte
   header this script writes from the image's sizes: no relocation entries
   (nothing in the image names a segment), the entry point at 0000:_start
   and the stack at the top of the segment. DOS gives the program as many
   paragraphs beyond its image as make up the 64 KiB, and no more. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)
EXTERN(_start)

STACK_TOP = 0xFFF0;
/* What the segment must hold beyond the image and .bss; the link checks
   it below, in a message that repeats these two figures. The stack: the
   deepest call chain (a formatted line of 512 bytes and the formatter's
   frames below it) and the start-up's frames above it, with room to
   spare. */
STACK_SIZE = 0x1900;
/* The heap the programs need: tresk's two buffers of 16383 bytes
   (tresk/file_cursor.h), each rounded up to 16384 behind its 8-byte header
   (host/dos/heap.h), and 1 KiB for the rest (vondle's names, a long line). */
HEAP_NEEDED = 2 * (8 + 16384) + 1024;

SECTIONS
{
    /* Its address is no offset of the program's; only its place in the
       file counts. */
    .header 0xFFE0 : AT(0)
    {
        SHORT(0x5A4D)                                   /* "MZ" */
        SHORT((32 + IMAGE_SIZE) % 512)                  /* bytes in the last page */
        SHORT((32 + IMAGE_SIZE + 511) / 512)            /* pages */
        SHORT(0)                                        /* relocation entries */
        SHORT(2)                                        /* header paragraphs */
        SHORT(EXTRA_PARAGRAPHS)                         /* least memory beyond the image */
        SHORT(EXTRA_PARAGRAPHS)                         /* most */
        SHORT(0)                                        /* SS */
        SHORT(STACK_TOP)                                /* SP */
        SHORT(0)                                        /* checksum */
        SHORT(_start)                                   /* IP */
        SHORT(0)                                        /* CS */
        SHORT(0x1C)                                     /* relocation table */
        SHORT(0)                                        /* overlay */
        LONG(0)
    }

    .text 0 : AT(32)
    {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data :
    {
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
        *(.data .data.*)
        . = ALIGN(2);
    }
    IMAGE_SIZE = .;
    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(2);
        __bss_end = .;
    }
    EXTRA_PARAGRAPHS = (0x10000 - IMAGE_SIZE + 15) / 16;

    /* The heap is all that lies between .bss and the stack. An image too
       big for it would end its comparisons with "Out of memory". */
    __heap_end = STACK_TOP - STACK_SIZE;
    ASSERT(__bss_end <= __heap_end && __heap_end - __bss_end >= HEAP_NEEDED,
           "the program does not fit its 64 KiB segment: code, data and .bss leave less than the 33808 bytes of heap and 6400 of stack it needs (build it with -Os)")

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) *(.debug*) }
}
