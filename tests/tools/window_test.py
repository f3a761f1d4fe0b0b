"""make run's window: KVM where it can run the machine, the emulator where it cannot, and never a second boot over
a disk that the first one has written to. A stand-in for QEMU plays each way that KVM can go."""

import os
import tempfile
import unittest
import unittest.mock
from pathlib import Path

from tools.vm import window

FAKE_QEMU = Path(__file__).with_name("fake_qemu.py")
EITHER = ["kvm", "tcg"]
RESTARTED = ("KVM cannot run this machine here, so it starts again under QEMU's emulator "
             "(make run ACCEL=tcg goes there at once).")
KVM_ONLY = "KVM cannot run this machine here. To use QEMU's emulator: make run ACCEL=tcg"
WRITTEN = ("KVM failed after the system had written to your disk, so it is not started again. "
           "To use QEMU's emulator instead: make run ACCEL=tcg")
NO_WINDOW = "QEMU failed. To do without a window: DISPLAY= WAYLAND_DISPLAY= make run"


class Window(unittest.TestCase):
    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        (self.folder / "qemu-system-x86_64").symlink_to(FAKE_QEMU)
        self.disk = self.folder / "disk.img"
        self.disk.write_bytes(bytes(4096))
        self.starts = self.folder / "starts"
        self.enterContext(unittest.mock.patch.dict(os.environ, {
            "PATH": f"{self.folder}:{os.environ['PATH']}", "FAKE_QEMU_LOG": str(self.starts)}))

    def boot(self, behaviour, accelerators):
        """Gives each start's accelerators, the lines said, and the last line of the failure."""
        os.environ["FAKE_KVM"] = behaviour
        self.starts.write_text("")
        said, failure = [], None
        try:
            window.run(self.disk, accelerators, said.append)
        except window.WindowError as error:
            failure = str(error).splitlines()[-1]
        return self.starts.read_text().splitlines(), said, failure

    def test_each_way_kvm_can_go(self):
        for behaviour, accelerators, starts, said, failure in [
            ("works", EITHER, ["kvm tcg"], [], None),
            ("gives-up", EITHER, ["kvm tcg", "tcg"], [RESTARTED], None),
            ("aborts", EITHER, ["kvm tcg", "tcg"], [RESTARTED], None),
            ("cannot-start", EITHER, ["kvm tcg", "tcg"], [RESTARTED], None),
            ("writes-then-gives-up", EITHER, ["kvm tcg"], [], WRITTEN),
            ("gives-up", ["kvm"], ["kvm"], [], KVM_ONLY),
            ("gives-up", ["tcg"], ["tcg"], [], None),
            ("loses-display", EITHER, ["kvm tcg"], [], NO_WINDOW),
        ]:
            with self.subTest(behaviour=behaviour, accelerators=accelerators):
                self.assertEqual(self.boot(behaviour, accelerators), (starts, said, failure))


if __name__ == "__main__":
    unittest.main()
