"""Which of QEMU's accelerators runs the user's machine, in a window or in the terminal alike: KVM where KVM can run
it, and otherwise QEMU's emulator.

KVM can be usable and still unable to run the firmware (in some virtual machines); QEMU then stops the machine for
good and says so. Such a boot is started again under the next accelerator only while the disk file is unchanged, so
that no write of the user's is lost or torn: a machine that has written to its disk is reported, never restarted.
Only QEMU's own report counts, never the time a boot takes, so that a slow boot is never taken for a failed one.
"""

import os
from collections import namedtuple

CHOICES = ["kvm", "tcg"]  # QEMU's names for KVM and for its own emulator
CHOOSE_EMULATOR = "make run ACCEL=tcg"

# How one boot went. `complaints` is QEMU's account, or the console's.
Outcome = namedtuple("Outcome", "failed kvm_failed complaints")


class BootError(Exception):
    """The machine could not be run, or KVM failed and the machine could not be started again."""


def kvm_usable():
    return os.access("/dev/kvm", os.R_OK | os.W_OK)


def chosen(environment=os.environ):
    """QEMU's accelerators in the order to try them: the user's choice in ACCEL, or KVM where it is usable."""
    choice = environment.get("ACCEL", "")
    if choice:
        if choice not in CHOICES:
            raise BootError(f"ACCEL is one of {', '.join(CHOICES)}, or unset for KVM where it works.")
        return [choice]
    return (["kvm"] if kvm_usable() else []) + ["tcg"]


def is_kvm_failure(under_kvm, gave_up, complaints):
    """Tells, of a boot that failed, whether KVM was what failed."""
    return under_kvm and (gave_up or "kvm" in complaints.lower())


def boot_until_accepted(disk, accelerators, boot, say):
    """Calls boot(accelerators), and again without the first while KVM fails and the file `disk` is as it was
    before. Gives the first outcome that is not KVM's failure. `say` receives a line for the user."""
    for first in range(len(accelerators)):
        written = os.stat(disk).st_mtime_ns
        outcome = boot(accelerators[first:])
        if not outcome.kvm_failed:
            return outcome
        if os.stat(disk).st_mtime_ns != written:
            raise _error(outcome, "KVM failed after the system had written to your disk, so it is not started "
                         f"again. To use QEMU's emulator instead: {CHOOSE_EMULATOR}")
        if first + 1 == len(accelerators):
            raise _error(outcome, f"KVM cannot run this machine here. To use QEMU's emulator: {CHOOSE_EMULATOR}")
        # QEMU's own account of the failure is long, and of no use once the emulator takes over.
        say(f"KVM cannot run this machine here, so it starts again under QEMU's emulator "
            f"({CHOOSE_EMULATOR} goes there at once).")
    raise BootError("no accelerator to run the machine")


def _error(outcome, message):
    return BootError("\n".join(filter(None, [outcome.complaints, message])))
