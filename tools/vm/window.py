"""The machine in a window, for people: under KVM where KVM can run it, and otherwise under QEMU's emulator.

KVM can be usable and still unable to run the firmware (in some virtual machines); QEMU then stops the machine
for good and says so, and the window stays blank. Such a boot is started again under the next accelerator only
while the disk file is unchanged, so that no write of the user's is lost or torn: a machine that has written to its
disk is reported, never restarted. Only QEMU's own report counts, never the time a boot takes, so that a slow boot
is never taken for a failed one.
"""

import contextlib
import os
import socket
import subprocess
from collections import namedtuple

from . import qemu

POLL_SECONDS = 0.25
GAVE_UP = "internal-error"  # QEMU's run state once the accelerator cannot go on with the machine

CHOOSE_EMULATOR = "make run ACCEL=tcg"

Outcome = namedtuple("Outcome", "failed kvm_failed disk_changed complaints")


class WindowError(Exception):
    """QEMU failed, or KVM failed and the machine could not be started again."""


def run(disk, accelerators, say):
    """Boots `disk` and returns once the window is closed. `accelerators` are QEMU's names, the preferred first;
    after "kvm" comes "tcg", or nothing. `say` receives a line for the user."""
    for first in range(len(accelerators)):
        outcome = _boot(disk, accelerators[first:])
        if not outcome.kvm_failed:
            if outcome.failed:
                raise _error(outcome, "QEMU failed. To do without a window: DISPLAY= WAYLAND_DISPLAY= make run")
            if outcome.complaints:
                say(outcome.complaints)
            return
        if outcome.disk_changed:
            raise _error(outcome, "KVM failed after the system had written to your disk, so it is not started "
                         f"again. To use QEMU's emulator instead: {CHOOSE_EMULATOR}")
        if first + 1 == len(accelerators):
            raise _error(outcome, f"KVM cannot run this machine here. To use QEMU's emulator: {CHOOSE_EMULATOR}")
        # QEMU's own account of the failure is long, and of no use once the emulator takes over.
        say(f"KVM cannot run this machine here, so it starts again under QEMU's emulator "
            f"({CHOOSE_EMULATOR} goes there at once).")


def _error(outcome, message):
    return WindowError("\n".join(filter(None, [outcome.complaints, message])))


def _boot(disk, accelerators):
    """One boot, under the first of `accelerators` that QEMU can start."""
    with contextlib.ExitStack() as resources:
        variables, complaints = (resources.enter_context(file)
                                 for file in (qemu.fresh_variables("x86_64"), qemu.scratch_file()))
        monitor, monitor_far = map(resources.enter_context, socket.socketpair())
        command = qemu.command_line("x86_64", qemu.DEFAULT_MEMORY_MIB, variables, [disk])
        for accelerator in accelerators:
            command += ["-accel", accelerator]  # QEMU goes on to the next if one cannot start
        command += ["-display", "gtk", *qemu.monitor_arguments(monitor_far)]

        written = os.stat(disk).st_mtime_ns
        process = subprocess.Popen(command, stdout=complaints, stderr=complaints,
                                   pass_fds=[variables.fileno(), monitor_far.fileno()])
        resources.callback(_end, process)
        monitor_far.close()
        under_kvm, gave_up = _watch(process, monitor, accelerators[0] == "kvm")
        output = qemu.content(complaints).decode(errors="replace").strip()
        failed = gave_up or process.returncode != 0
        kvm_failed = under_kvm and (gave_up or (failed and "kvm" in output.lower()))
        return Outcome(failed, kvm_failed, os.stat(disk).st_mtime_ns != written, output)


def _watch(process, connection, under_kvm):
    """Waits until QEMU ends, ending it if its accelerator gives up. Gives whether KVM ran the machine, and
    whether it gave up. Until QEMU says which accelerator it started, the first it was given is assumed."""
    try:
        monitor = qemu.Monitor(connection)
        under_kvm = monitor.execute("query-kvm")["enabled"]
        while not _has_ended(process):
            if monitor.execute("query-status")["status"] == GAVE_UP:
                with contextlib.suppress(ConnectionError):
                    monitor.execute("quit")  # a clean end, which leaves every write in the disk file
                process.wait()
                return under_kvm, True
    except ConnectionError:
        pass
    process.wait()
    return under_kvm, False


def _has_ended(process):
    try:
        process.wait(POLL_SECONDS)
        return True
    except subprocess.TimeoutExpired:
        return False


def _end(process):
    """QEMU ends itself on Ctrl-C. Otherwise it is asked to end, which it does cleanly."""
    if process.poll() is None:
        process.terminate()
    process.wait()
