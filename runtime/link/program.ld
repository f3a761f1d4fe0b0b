/* A program: text and data at the start of application memory, which ends where the heap begins. */
ENTRY(_start)

PHDRS {
    text PT_LOAD FLAGS(5);
    data PT_LOAD FLAGS(6);
}

SECTIONS {
    .text 0x180000 : { *(.text .text.*) } :text
    .rodata : { *(.rodata .rodata.* .gcc_except_table .gcc_except_table.* .got .got.plt) } :text

    /* Data never shares a page with code: an emulator is slow to write to such a page. */
    .data : ALIGN(4096) { *(.data .data.*) } :data
    .bss : { *(.bss .bss.* COMMON) } :data
    ASSERT(. <= 0x300000, "the program and its zeroed data do not fit application memory (0x180000 to 0x300000)")

    .init_array : { KEEP(*(.init_array .init_array.* .ctors)) } :data
    ASSERT(SIZEOF(.init_array) == 0, "nothing runs static constructors")

    /DISCARD/ : { *(.eh_frame .note.*) }
}
