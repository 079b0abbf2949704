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
    ASSERT(__bss_end + 0x2000 <= STACK_TOP, "the program leaves less than 8 KiB for its heap and stack")

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) *(.debug*) }
}
