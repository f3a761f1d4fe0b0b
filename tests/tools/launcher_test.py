"""make run, in a window and in the terminal: KVM where it can run the machine, the emulator where it cannot, ACCEL
to pick, and never a second boot over a disk that the first one has written to. A stand-in for QEMU plays each way
that KVM can go."""

import os
import subprocess
import tempfile
import unittest
import unittest.mock
from pathlib import Path

from tools.vm import ROOT, accelerators, console, window
from tools.vm.accelerators import BootError

FAKE_QEMU = Path(__file__).with_name("fake_qemu.py")
EITHER = ["kvm", "tcg"]
RESTARTED = ("KVM cannot run this machine here, so it starts again under QEMU's emulator "
             "(make run ACCEL=tcg goes there at once).")
KVM_ONLY = "KVM cannot run this machine here. To use QEMU's emulator: make run ACCEL=tcg"
WRITTEN = ("KVM failed after the system had written to your disk, so it is not started again. "
           "To use QEMU's emulator instead: make run ACCEL=tcg")
NO_WINDOW = "QEMU failed. To do without a window: DISPLAY= WAYLAND_DISPLAY= make run"
HEADLESS = "console: QEMU failed: the stand-in runs no machine without a window"
BAD_CHOICE = "ACCEL is one of kvm, tcg, or unset for KVM where it works."


class Launcher(unittest.TestCase):
    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        (self.folder / "qemu-system-x86_64").symlink_to(FAKE_QEMU)
        self.disk = self.folder / "disk.img"
        self.disk.write_bytes(bytes(4096))
        self.starts = self.folder / "starts"
        self.enterContext(unittest.mock.patch.dict(os.environ, {
            "PATH": f"{self.folder}:{os.environ['PATH']}", "FAKE_QEMU_LOG": str(self.starts)}))

    def boot(self, run, behaviour, choose):
        """Runs run(disk, accelerators, say) with the accelerators that choose() gives. Gives each start's
        accelerators, the lines said, and the last line of the failure."""
        os.environ["FAKE_KVM"] = behaviour
        self.starts.write_text("")
        said, failure = [], None
        try:
            run(self.disk, choose(), said.append)
        except BootError as error:
            failure = str(error).splitlines()[-1]
        return self.starts.read_text().splitlines(), said, failure


class Window(Launcher):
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
                self.assertEqual(self.boot(window.run, behaviour, lambda: accelerators), (starts, said, failure))


class Terminal(Launcher):
    """Without a display the stand-in runs no machine: it fails once it has shown the accelerators it was given, or
    KVM fails first."""

    def setUp(self):
        super().setUp()
        self.enterContext(unittest.mock.patch.object(console, "at_terminal", lambda: False))

    def test_accel_chooses_as_for_the_window(self):
        for choice, kvm_usable, behaviour, starts, said, failure in [
            ("", True, "works", ["kvm tcg"], [], HEADLESS),
            ("", True, "cannot-start", ["kvm tcg", "tcg"], [RESTARTED], HEADLESS),
            ("", False, "cannot-start", ["tcg"], [], HEADLESS),
            ("", True, "gives-up", ["kvm tcg", "tcg"], [RESTARTED], HEADLESS),
            ("", True, "writes-then-gives-up", ["kvm tcg"], [], WRITTEN),
            ("kvm", True, "cannot-start", ["kvm"], [], KVM_ONLY),
            ("kvm", True, "gives-up", ["kvm"], [], KVM_ONLY),
            ("tcg", True, "cannot-start", ["tcg"], [], HEADLESS),
            ("bogus", True, "works", [], [], BAD_CHOICE),
        ]:
            with self.subTest(choice=choice, kvm_usable=kvm_usable, behaviour=behaviour), \
                    unittest.mock.patch.dict(os.environ, {"ACCEL": choice}), \
                    unittest.mock.patch.object(accelerators, "kvm_usable", lambda: kvm_usable):
                self.assertEqual(self.boot(console.run_in_terminal, behaviour, accelerators.chosen),
                                 (starts, said, failure))

    def test_a_bad_choice_is_refused_with_or_without_a_display(self):
        for display in ["", ":0"]:
            with self.subTest(display=display):
                environment = {**os.environ, "ACCEL": "bogus", "DISPLAY": display, "WAYLAND_DISPLAY": ""}
                result = subprocess.run([ROOT / "tools/run"], env=environment, capture_output=True, text=True,
                                        stdin=subprocess.DEVNULL)
                self.assertEqual((result.returncode, result.stderr), (1, BAD_CHOICE + "\n"))


if __name__ == "__main__":
    unittest.main()
