/* The probe as a flat binary, with everything that tools/vm/probe.py names at a fixed offset. The mailbox has
   pages of its own, because an emulator is slow to write to a page that holds code. */
ENTRY(probe_thunk)

SECTIONS {
    .text 0 : {
        KEEP(*(.hook.thunk))
        . = 0x400;
        KEEP(*(.hook.log))
        . = 0x700;
        KEEP(*(.hook.halt))
        *(.text .text.* .rodata .rodata.* .got .got.plt)
    }
    .mailbox 0x1000 (NOLOAD) : { *(.mailbox) }
    /DISCARD/ : { *(.eh_frame .comment) }
}
