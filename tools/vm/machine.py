"""A headless machine that can be typed at, and whose console log can be read."""

import contextlib
import ctypes
import mmap
import os
import re
import select
import signal
import socket
import subprocess
import time

from . import qemu
from .accelerators import is_kvm_failure
from .probe import KERNEL_ENTRY, Probe

POLL_SECONDS = 0.001
HEALTH_CHECK_SECONDS = 0.25
INTERRUPT_FLAG = 1 << 9
PR_SET_PDEATHSIG = 1

# What the firmware or the boot stage says on the serial port when things have gone wrong.
SERIAL_FAILURES = [
    (rb"Exception Type - (\w+\([^)]*\)).*?[RE]IP +- 0*(\w+)\W", "processor fault {} at 0x{}"),
    (rb"(Kelmora OS cannot start: [^\r\n]*)\r", "{}"),
    (rb"No bootable option|UEFI Interactive Shell|failed to (?:load|start) Boot",
     "the firmware cannot boot the disk"),
]


class MachineError(Exception):
    """A reset, a processor fault, a halt or a time-out, or a reader of the log that has gone. `kvm_failed` tells
    whether KVM was what failed."""

    def __init__(self, message, kvm_failed=False):
        super().__init__(message)
        self.kvm_failed = kvm_failed


def _end_with_parent():
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def _map_memory(ram, memory_mib):
    """Makes the file `ram` the machine's memory and maps it here, where its first 2 GiB lie at their physical
    addresses. A size too large for this computer to map would never reach QEMU, so it is said here."""
    try:
        ram.truncate(memory_mib << 20)
        return mmap.mmap(ram.fileno(), 0)
    except (OverflowError, OSError):
        raise MachineError(f"this computer cannot give the machine {memory_mib} MiB of memory") from None


class Machine:
    """Runs from start() to the end of its `with` block.

    Without `disk` it boots a throw-away copy of the built image. `put` names files to copy into the boot
    volume first. `on_log` receives the log as bytes, some whole lines at a time. `timeout` limits the seconds
    spent waiting for the machine, all waits together. The machine runs under the first of QEMU's `accelerators`
    that QEMU can start.
    """

    def __init__(self, on_log, disk=None, put=(), second_disk=None, memory=qemu.DEFAULT_MEMORY_MIB,
                 arch="x86_64", timeout=None, accelerators=("tcg",)):
        self._on_log = on_log
        self._arch = arch
        self._accelerators = accelerators
        self._under_kvm = accelerators[0] == "kvm"  # until QEMU says which one it started
        self._seconds_left = float("inf") if timeout is None else timeout
        self._probe = None
        self._next_health_check = 0
        with contextlib.ExitStack() as self._resources:
            disks = [self._prepare_boot_disk(disk, put)] + ([second_disk] if second_disk else [])
            self._launch(disks, memory)
            self._resources = self._resources.pop_all()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.power_off()

    def power_off(self):
        self._resources.close()

    def start(self):
        self.power_on()
        self.attach()

    def power_on(self):
        """The machine runs as far as the kernel's entry, and stands there until attach()."""
        self._debugger.run_to(KERNEL_ENTRY)

    def attach(self):
        self.wait_until(lambda: select.select([self._debugger.connection], [], [], 0.02)[0])
        with self._expecting_qemu():
            self._debugger.arrive()
        self._check_run_state()  # the debugger reports a machine that the accelerator gave up as stopped, too
        code = (qemu.BUILD / self._arch / "console-probe.bin").read_bytes()
        self._probe = Probe(self._memory, code, qemu.ARCHES[self._arch].word_bytes)
        self._debugger.resume()

    @property
    def serial_output(self):
        """The firmware's console. The kernel never writes to it."""
        return qemu.content(self._serial)

    def send(self, characters):
        """Types ahead. The keys are handed over only while the system is reading a line."""
        remaining = characters.replace(b"\0", b"")

        def all_sent():
            nonlocal remaining
            remaining = self._probe.send_keys(remaining)
            return not remaining

        self.wait_until(all_sent)

    def wait_for_prompt(self):
        """Waits until everything typed has been dealt with and the system wants more; gives its prompt."""
        self.wait_until(lambda: self._probe.waiting_for_line)
        return self._probe.prompt

    def press(self, chord):
        """Strikes an emulated key, by QEMU's names ("a", "shift-2"), and waits until it is read."""
        keys = [{"type": "qcode", "data": name} for name in chord.split("-")]
        strokes = [(key, True) for key in keys] + [(key, False) for key in reversed(keys)]
        before = self._probe.real_keys_read
        events = [{"type": "key", "data": {"key": key, "down": down}} for key, down in strokes]
        self._monitor.execute("input-send-event", events=events)
        self.wait_until(lambda: self._probe.real_keys_read != before)

    def screenshot(self, path, image_format="png"):
        """The system must be calling the firmware now and then, as it does whenever it waits."""
        self._probe.hold(True)
        self.wait_until(lambda: self._probe.held)
        self._monitor.execute("screendump", filename=os.path.abspath(path), format=image_format)
        self._probe.hold(False)

    def wait_until(self, condition):
        started = time.monotonic()
        try:
            while not condition():
                self._pass_log_on()
                self._check_health()
                if time.monotonic() - started > self._seconds_left:
                    raise MachineError("timed out")
                time.sleep(POLL_SECONDS)
        finally:
            self._seconds_left -= time.monotonic() - started
            self._pass_log_on()

    def _keep(self, resource):
        return self._resources.enter_context(resource)

    def _prepare_boot_disk(self, disk, put):
        self._inherited = []
        if disk is None:
            copy = self._keep(qemu.scratch_copy(qemu.IMAGE))
            self._inherited.append(copy)
            disk = qemu.path_of(copy)
        if put:
            result = subprocess.run([qemu.IMAGE_TOOL, "put", disk, *put], capture_output=True, text=True,
                                    pass_fds=[file.fileno() for file in self._inherited])
            if result.returncode != 0:
                raise MachineError(result.stderr.strip())
        return disk

    def _launch(self, disks, memory_mib):
        ram, self._serial, self._complaints = (self._keep(qemu.scratch_file()) for _ in range(3))
        self._memory = _map_memory(ram, memory_mib)
        variables = self._keep(qemu.fresh_variables(self._arch))
        monitor, monitor_far = map(self._keep, socket.socketpair())
        debugger, debugger_far = map(self._keep, socket.socketpair())

        command = qemu.command_line(self._arch, memory_mib, variables, disks) + [
            *qemu.accelerator_arguments(self._accelerators), "-display", "none", "-no-reboot", "-S",
            "-object", f"memory-backend-file,id=ram,size={memory_mib}M,mem-path={qemu.path_of(ram)},share=on",
            "-machine", "memory-backend=ram",
            "-serial", f"file:{qemu.path_of(self._serial)}",
            *qemu.monitor_arguments(monitor_far),
            "-chardev", f"socket,id=debugger,fd={debugger_far.fileno()}", "-gdb", "chardev:debugger",
        ]
        inherited = self._inherited + [ram, variables, self._serial, monitor_far, debugger_far]
        self._process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self._complaints,
                                         stderr=self._complaints, start_new_session=True,
                                         pass_fds=[file.fileno() for file in inherited],
                                         preexec_fn=_end_with_parent)
        self._resources.callback(self._process.wait)
        self._resources.callback(self._process.kill)
        monitor_far.close()
        debugger_far.close()
        self._debugger = qemu.Debugger(debugger)
        with self._expecting_qemu():
            self._monitor = qemu.Monitor(monitor)
            self._under_kvm = self._monitor.execute("query-kvm")["enabled"]

    def _pass_log_on(self):
        if self._probe and (text := self._probe.take_log()):
            self._on_log(text)

    @contextlib.contextmanager
    def _expecting_qemu(self):
        """Explains a lost connection. QEMU has been told to end, quietly, when the machine resets."""
        try:
            yield
        except ConnectionError:
            if self._process.wait() == 0:
                raise MachineError("the machine reset itself") from None
            complaints = qemu.complaints(self._complaints)
            raise MachineError("QEMU failed: " + complaints,
                               is_kvm_failure(self._under_kvm, False, complaints)) from None

    def _check_run_state(self):
        """QEMU stops the machine for good when its accelerator cannot go on with it."""
        with self._expecting_qemu():
            status = self._monitor.execute("query-status")["status"]
        if status == qemu.GAVE_UP:
            complaints = qemu.complaints(self._complaints)
            raise MachineError(complaints or "the accelerator cannot go on",
                               is_kvm_failure(self._under_kvm, True, complaints))

    def _check_health(self):
        if self._probe and self._probe.halted:
            raise MachineError("the system has halted")
        if time.monotonic() < self._next_health_check:
            return
        self._next_health_check = time.monotonic() + HEALTH_CHECK_SECONDS

        serial = self.serial_output
        for pattern, message in SERIAL_FAILURES:
            if found := re.search(pattern, serial, re.DOTALL):
                raise MachineError(message.format(*(part.decode() for part in found.groups())))
        self._check_run_state()
        with self._expecting_qemu():
            registers = self._monitor.registers()
        flags = int(re.search(r"[RE]FL=(\w+)", registers)[1], 16)
        if "HLT=1" in registers and not flags & INTERRUPT_FLAG:
            raise MachineError("the processor has halted")
