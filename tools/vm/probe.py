"""The outer half of the probe (see tools/probe/probe.cpp): plants it, and works its mailbox."""

import struct

KERNEL = 0x02000000
KERNEL_ENTRY = KERNEL + 20
CONTEXT_POINTER = KERNEL + 16
LANDMARKS = KERNEL + 256

# Fields of the loader context.
CONTEXT_THUNK_ENTRY = 276
CONTEXT_BOUNCE_ADDRESS = 564
CONTEXT_BOUNCE_SIZE = 568

PROBE_BYTES = 256 << 10
HOOK_THUNK, HOOK_LOG, HOOK_HALT, MAILBOX = 0, 0x400, 0x700, 0x1000
(FIRMWARE_THUNK, PROMPT_VARIABLE, KEYS_WRITTEN, KEYS_READ, REAL_KEYS_READ, WAITING_AFTER,
 LOG_WRITTEN, LOG_READ, HALTED, HOLD, HELD) = range(11)
KEYS, KEYS_BYTES = MAILBOX + 4096, 1 << 12
LOG, LOG_BYTES = KEYS + KEYS_BYTES, 1 << 17

COUNTER_MASK = 0xFFFFFFFF


class Probe:
    """Made while the machine stands at the kernel's entry. `memory` maps its physical memory."""

    def __init__(self, memory, code, word_bytes):
        self._memory = memory
        self._word_bytes = word_bytes
        if memory[LANDMARKS:LANDMARKS + 4] != b"EKLM":
            raise OSError("the kernel on this disk has no debugger landmarks")
        log_line, halt, prompt = (self._read(LANDMARKS + n * word_bytes) for n in (1, 2, 3))

        # The end of the bounce buffer becomes the probe's home; the kernel makes do with the rest.
        context = self._read(CONTEXT_POINTER)
        bounce_size = self._read(context + CONTEXT_BOUNCE_SIZE) - PROBE_BYTES
        self._write(context + CONTEXT_BOUNCE_SIZE, bounce_size)
        self._base = self._read(context + CONTEXT_BOUNCE_ADDRESS) + bounce_size
        memory[self._base:self._base + PROBE_BYTES] = code.ljust(PROBE_BYTES, b"\0")

        # Through this view a counter is read or written in one access.
        self._fields = memoryview(memory)[self._base + MAILBOX:self._base + KEYS].cast("I")
        self._fields[FIRMWARE_THUNK] = self._read(context + CONTEXT_THUNK_ENTRY)
        self._fields[PROMPT_VARIABLE] = prompt
        self._write(context + CONTEXT_THUNK_ENTRY, self._base + HOOK_THUNK)
        self._redirect(log_line, self._base + HOOK_LOG)
        self._redirect(halt, self._base + HOOK_HALT)

    def _read(self, address, size=4):
        return int.from_bytes(self._memory[address:address + size], "little")

    def _write(self, address, value):
        struct.pack_into("<I", self._memory, address, value)

    def _redirect(self, function, hook):
        struct.pack_into("<BI", self._memory, function, 0xE9, (hook - function - 5) & COUNTER_MASK)

    def send_keys(self, characters):
        """Gives back those for which there is no room yet."""
        written = self._fields[KEYS_WRITTEN]
        room = KEYS_BYTES - (written - self._fields[KEYS_READ])
        for character in characters[:room]:
            self._memory[self._base + KEYS + written % KEYS_BYTES] = character
            written += 1
        self._fields[KEYS_WRITTEN] = written
        return characters[room:]

    def take_log(self):
        """The whole lines that have been logged since the last call."""
        read, written = self._fields[LOG_READ], self._fields[LOG_WRITTEN]
        ring, start, count = self._base + LOG, read % LOG_BYTES, (written - read) & COUNTER_MASK
        text = self._memory[ring + start:ring + min(start + count, LOG_BYTES)]
        text += self._memory[ring:ring + count - len(text)]
        self._fields[LOG_READ] = written
        return text

    @property
    def real_keys_read(self):
        return self._fields[REAL_KEYS_READ]

    @property
    def waiting_for_line(self):
        return self._fields[WAITING_AFTER] == 1 + self._fields[KEYS_WRITTEN] + self.real_keys_read

    @property
    def prompt(self):
        address = self._read(self._fields[PROMPT_VARIABLE], self._word_bytes)
        return self._memory[address:address + 128].partition(b"\0")[0] if address else b""

    @property
    def halted(self):
        return self._fields[HALTED] != 0

    @property
    def held(self):
        return self._fields[HELD] != 0

    def hold(self, on):
        self._fields[HELD] = 0
        self._fields[HOLD] = int(on)
