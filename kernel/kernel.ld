/* The kernel image. The boot stage expects the header at its very start (see kernel/core/image_header.cpp). */
ENTRY(lua_probe_binary_entry)

PHDRS {
    text PT_LOAD FLAGS(5);
    data PT_LOAD FLAGS(6);
}

SECTIONS {
    .text 0x02000000 : {
        KEEP(*(.image_header))
        . = ALIGN(256);
        KEEP(*(.image_landmarks))
        *(.text .text.*)
    } :text
    .rodata : { *(.rodata .rodata.* .gcc_except_table .gcc_except_table.* .got .got.plt) } :text

    /* Data never shares a page with code: an emulator is slow to write to such a page. */
    .data : ALIGN(4096) { *(.data .data.*) } :data
    .bss : { *(.bss .bss.* COMMON) } :data

    .init_array : { KEEP(*(.init_array .init_array.* .ctors)) } :data
    ASSERT(SIZEOF(.init_array) == 0, "nothing runs static constructors")

    /DISCARD/ : { *(.eh_frame .note.*) }
}
