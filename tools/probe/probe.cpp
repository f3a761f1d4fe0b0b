// The probe that tools/console plants in a running machine, in place of debugger breakpoints.
//
// A breakpoint costs the emulator all its translated code, which at one stop for each logged line and typed
// key is far too slow. So the kernel is stopped only once, at its entry, and three of its calls are
// redirected here. From then on the tool and the probe talk through shared memory. The code runs at any
// address, and the layout is mirrored in tools/vm/probe.py.
#include <stddef.h>
#include <stdint.h>

#include "kernel/core/platform/bios_keys.h"
#include "kernel/core/platform/loader_context.h"

namespace {

// The counters only grow, and each has one writer, so neither side needs a lock.
struct Mailbox {
    uint32_t firmware_thunk;
    uint32_t prompt_variable;  // address of the pointer that is set while a line is being read
    uint32_t keys_written;
    uint32_t keys_read;
    uint32_t real_keys_read;  // from the machine's own keyboard
    uint32_t waiting_after;   // 1 + the keys of both kinds read when the line editor last found none
    uint32_t log_written;
    uint32_t log_read;
    uint32_t halted;
    uint32_t hold;  // asks the machine to stand still, between two redraws
    uint32_t held;
    uint32_t unused[1013];

    uint8_t keys[1 << 12];
    char log[1 << 17];
};
static_assert(offsetof(Mailbox, keys) == 4096);

[[gnu::section(".mailbox")]] volatile Mailbox gMailbox;

uint64_t ask_firmware(FirmwareThunkCommand* request) {
    return reinterpret_cast<uint64_t (*)(FirmwareThunkCommand*)>(uintptr_t{gMailbox.firmware_thunk})(request);
}

uint64_t poll_key(FirmwareThunkCommand* request) {
    const bool reading_line = *reinterpret_cast<const char**>(uintptr_t{gMailbox.prompt_variable}) != nullptr;
    const uint32_t next = gMailbox.keys_read;
    if (reading_line && next != gMailbox.keys_written) {
        const uint8_t character = gMailbox.keys[next % sizeof gMailbox.keys];
        gMailbox.keys_read = next + 1;
        return bios_key_for_character(character);
    }

    const uint64_t key = ask_firmware(request);
    if (key != 0) {
        gMailbox.real_keys_read = gMailbox.real_keys_read + 1;
    } else if (reading_line) {
        gMailbox.waiting_after = 1 + next + gMailbox.real_keys_read;
    }
    return key;
}

}  // namespace

extern "C" [[gnu::section(".hook.thunk")]] uint64_t probe_thunk(FirmwareThunkCommand* request) {
    while (gMailbox.hold) gMailbox.held = 1;
    return request->command == FirmwareRequest::PollKey ? poll_key(request) : ask_firmware(request);
}

// Waits for room, so no line is lost however slow the reader is.
extern "C" [[gnu::section(".hook.log")]] void probe_log_line(const char* text, size_t length) {
    uint32_t end = gMailbox.log_written;
    while (end - gMailbox.log_read + length + 1 > sizeof gMailbox.log) {
    }
    for (size_t i = 0; i < length; ++i) gMailbox.log[end++ % sizeof gMailbox.log] = text[i];
    gMailbox.log[end++ % sizeof gMailbox.log] = '\n';
    gMailbox.log_written = end;
}

extern "C" [[gnu::section(".hook.halt")]] void probe_halt() {
    gMailbox.halted = 1;
    for (;;) asm volatile("cli; hlt");
}
