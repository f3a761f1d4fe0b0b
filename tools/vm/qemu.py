"""The virtual PC's command line, and the two protocols by which QEMU is controlled."""

import json
import os
from collections import namedtuple
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build"
IMAGE = BUILD / "kelmora.img"
IMAGE_TOOL = BUILD / "host" / "kelmora-image"

DEFAULT_MEMORY_MIB = 512
GAVE_UP = "internal-error"  # QEMU's run state once the accelerator cannot go on with the machine

FIRMWARE = Path("/usr/share/OVMF")
# The smallest memory is found by trying: below it the firmware keeps too much for the boot stage and the kernel,
# and further below it cannot even load the boot stage.
Arch = namedtuple("Arch", "machine code variables word_bytes smallest_memory_mib")
ARCHES = {
    "x86_64": Arch("q35", "OVMF_CODE_4M.fd", "OVMF_VARS_4M.fd", 8, 94),
    "i386": Arch("q35,smm=on", "OVMF32_CODE_4M.secboot.fd", "OVMF32_VARS_4M.fd", 4, 100),
}


def scratch_file():
    """A file that lives in memory and vanishes with its last descriptor, however the program ends."""
    return open(os.memfd_create("kelmora"), "r+b")


def scratch_copy(path):
    copy = scratch_file()
    with open(path, "rb") as source:
        while block := source.read(1 << 20):
            if block == bytes(len(block)):
                copy.seek(len(block), os.SEEK_CUR)
            else:
                copy.write(block)
    copy.truncate()
    copy.flush()
    return copy


def content(file):
    """What a scratch file holds so far, or its first MiB."""
    return os.pread(file.fileno(), 1 << 20, 0)


def complaints(file):
    """What QEMU has written to the scratch file for its messages, as text."""
    return content(file).decode(errors="replace").strip()


def path_of(file):
    """A name for an open file that is good in a child process that inherits it."""
    return f"/proc/self/fd/{file.fileno()}"


def fresh_variables(arch):
    return scratch_copy(FIRMWARE / ARCHES[arch].variables)


def command_line(arch, memory_mib, variables, disks):
    """A PC with nothing but a screen, a keyboard and the disks, of which it boots the first."""
    command = [
        f"qemu-system-{arch}", "-name", "Kelmora OS", "-nodefaults", "-machine", ARCHES[arch].machine,
        "-machine", "sata=off", "-m", str(memory_mib), "-vga", "std",
        "-drive", f"if=pflash,format=raw,readonly=on,file={FIRMWARE / ARCHES[arch].code}",
        "-drive", f"if=pflash,format=raw,file={path_of(variables)}",
    ]
    for number, disk in enumerate(disks):
        file = os.path.abspath(disk).replace(",", ",,")
        command += ["-drive", f"if=none,id=disk{number},format=raw,file={file}",
                    "-device", f"virtio-blk-pci,drive=disk{number}" + (",bootindex=0" if number == 0 else "")]
    return command


def accelerator_arguments(accelerators):
    """QEMU starts the machine under the first of them that it can start."""
    return [word for accelerator in accelerators for word in ("-accel", accelerator)]


def monitor_arguments(far_end):
    """Attaches the machine protocol to one end of a socket pair, which QEMU must inherit."""
    return ["-chardev", f"socket,id=monitor,fd={far_end.fileno()}", "-mon", "monitor,mode=control"]


class Monitor:
    """QEMU's machine protocol."""

    def __init__(self, connection):
        self._connection = connection
        self._replies = connection.makefile("rb")
        self.execute("qmp_capabilities")

    def execute(self, command, **arguments):
        self._connection.sendall(json.dumps({"execute": command, "arguments": arguments}).encode() + b"\n")
        for line in self._replies:
            reply = json.loads(line)
            if "return" in reply:
                return reply["return"]
            if "error" in reply:
                raise OSError(reply["error"]["desc"])
        raise ConnectionResetError("QEMU has ended")

    def registers(self):
        return self.execute("human-monitor-command", **{"command-line": "info registers"})


class Debugger:
    """As much of the remote debugging protocol as it takes to stop at an address."""

    def __init__(self, connection):
        self.connection = connection

    def _send(self, packet):
        self.connection.sendall(b"$%s#%02x" % (packet.encode(), sum(packet.encode()) % 256))

    def _receive(self):
        reply = b""
        while reply[-3:-2] != b"#":
            byte = self.connection.recv(1)
            if not byte:
                raise ConnectionResetError("QEMU has ended")
            reply += byte
        self.connection.sendall(b"+")

    def resume(self):
        self._send("c")
        self.connection.recv(1)  # the acknowledgement; whatever comes next reports a stop

    def run_to(self, address):
        """Returns at once. The connection becomes readable on arrival; then call arrive()."""
        self._breakpoint = f"1,{address:x},1"
        self._send("Z" + self._breakpoint)
        self._receive()
        self.resume()

    def arrive(self):
        self._receive()
        self._send("z" + self._breakpoint)
        self._receive()
