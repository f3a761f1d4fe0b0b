"""The machine in a window, for people. accelerators.py chooses what runs it, and when to boot it again."""

import contextlib
import socket
import subprocess

from . import qemu
from .accelerators import BootError, Outcome, boot_until_accepted, is_kvm_failure

POLL_SECONDS = 0.25


def run(disk, accelerators, say):
    """Boots `disk` and returns once the window is closed. `accelerators` are QEMU's names, the preferred first;
    after "kvm" comes "tcg", or nothing. `say` receives a line for the user."""
    outcome = boot_until_accepted(disk, accelerators, lambda choice: _boot(disk, choice), say)
    if outcome.failed:
        raise BootError("\n".join(filter(None, [
            outcome.complaints, "QEMU failed. To do without a window: DISPLAY= WAYLAND_DISPLAY= make run"])))
    if outcome.complaints:
        say(outcome.complaints)


def _boot(disk, accelerators):
    """One boot, under the first of `accelerators` that QEMU can start."""
    with contextlib.ExitStack() as resources:
        variables, complaints = (resources.enter_context(file)
                                 for file in (qemu.fresh_variables("x86_64"), qemu.scratch_file()))
        monitor, monitor_far = map(resources.enter_context, socket.socketpair())
        command = qemu.command_line("x86_64", qemu.DEFAULT_MEMORY_MIB, variables, [disk])
        command += [*qemu.accelerator_arguments(accelerators), "-display", "gtk",
                    *qemu.monitor_arguments(monitor_far)]

        process = subprocess.Popen(command, stdout=complaints, stderr=complaints,
                                   pass_fds=[variables.fileno(), monitor_far.fileno()])
        resources.callback(_end, process)
        monitor_far.close()
        under_kvm, gave_up = _watch(process, monitor, accelerators[0] == "kvm")
        output = qemu.complaints(complaints)
        failed = gave_up or process.returncode != 0
        kvm_failed = failed and is_kvm_failure(under_kvm, gave_up, output)
        return Outcome(failed, kvm_failed, output)


def _watch(process, connection, under_kvm):
    """Waits until QEMU ends, ending it if its accelerator gives up. Gives whether KVM ran the machine, and
    whether it gave up. Until QEMU says which accelerator it started, the first it was given is assumed."""
    try:
        monitor = qemu.Monitor(connection)
        under_kvm = monitor.execute("query-kvm")["enabled"]
        while not _has_ended(process):
            if monitor.execute("query-status")["status"] == qemu.GAVE_UP:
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
