"""The built files, booting them twice, and the boot stage's complaints."""

import unittest

from tests.system.harness import BOOT_VOLUME_OFFSET, Session, SystemTest, run
from tools.vm import BUILD, IMAGE, MachineError

KERNEL = BUILD / "bin" / "kelmora"
EFI_PARTITION = "@@1M"


class BuiltFiles(SystemTest):
    def test_independent_checkers_accept_them(self):
        self.assertIn(b"No problems found", run("/usr/sbin/sgdisk", "-v", IMAGE))
        self.assertRegex(run("/usr/sbin/sgdisk", "-p", IMAGE), rb"1 .* EF00 .*\n +2 .* 64.0 MiB")
        self.assertEqual(run("mtype", "-i", f"{IMAGE}{EFI_PARTITION}", "::kelmora"), KERNEL.read_bytes())
        self.assertEqual(run("llvm-lipo-14", "-archs", KERNEL).split(), [b"x86_64", b"i386"])
        self.assertRegex(run("llvm-objdump-14", "--macho", "--private-headers", BUILD / "bin" / "eskarnlua"),
                         rb"(?s)__TEXT\s+vmaddr 0x0+180000.*__DATA.*LC_UNIXTHREAD.*rip +0x0+[12]")


class Booting(SystemTest):
    def test_a_saved_script_runs_at_the_next_boot(self):
        disk = self.own_image()
        with Session(disk=disk) as system:
            self.assertEqual(system.type("NEW", "> x = 6", "> print(x * 7)", "SAVE"),
                             ["OK", "SAVED startup.es"])
        # A second disk shifts all of the boot disk's sector numbers.
        with Session(disk=disk, second_disk=self.blank_disk(8)) as system:
            self.assertEqual(system.log, ["42"])
            self.assertEqual(system.type("LIST"), ["1 x = 6", "2 print(x * 7)"])


class Complaints(SystemTest):
    def assert_refused(self, disk, message, **options):
        with self.assertRaisesRegex(MachineError, message):
            Session(disk=disk, **options)

    def overwrite(self, disk, offset, data):
        with open(disk, "r+b") as file:
            file.seek(offset)
            file.write(data)

    def test_missing_kernel(self):
        disk = self.own_image()
        run("mdel", "-i", f"{disk}{EFI_PARTITION}", "::kelmora")
        self.assert_refused(disk, "cannot start: the kernel file is missing")

    def test_damaged_kernel(self):
        disk, kernel = self.own_image(), self.file("kelmora", KERNEL.read_bytes())
        self.overwrite(kernel, 50000, b"damage")
        run("mcopy", "-o", "-i", f"{disk}{EFI_PARTITION}", kernel, "::")
        self.assert_refused(disk, r"cannot start: the kernel file is damaged \(wrong checksum\)")

    def test_refused_memory(self):
        self.assert_refused(None, "cannot start: the firmware refuses the kernel's memory", memory=64)

    def test_missing_boot_volume(self):
        disk = self.own_image()
        self.overwrite(disk, BOOT_VOLUME_OFFSET, bytes(512))
        self.assert_refused(disk, "cannot start: the boot volume is missing")


if __name__ == "__main__":
    unittest.main()
