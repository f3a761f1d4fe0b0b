"""kelmora-image put: a file that cannot be stored leaves the image as it was, and the tool says why."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from tests.system.storage_test import loop_the_directory
from tools.vm import IMAGE_TOOL

NAME_LIMIT = 240


def tool(*arguments):
    done = subprocess.run([IMAGE_TOOL, *arguments], capture_output=True, text=True)
    return done.returncode, done.stderr


class Put(unittest.TestCase):
    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        self.note = self.file("note.txt", b"a note")
        self.image = self.folder / "disk.img"
        self.assertEqual(tool("create", self.image, "--", self.note), (0, ""))

    def file(self, name, content=b"", size=None):
        path = self.folder / name
        path.write_bytes(content)
        if size is not None:
            os.truncate(path, size)
        return path

    def test_each_refusal_names_its_reason(self):
        # As large as the volume, which its own records leave no room for; larger; larger than the memory of
        # the machine that the tool simulates, and than any file can be.
        whole = self.file("whole.bin", size=64 << 20)
        big = self.file("big.bin", size=80 << 20)
        huge = self.file("huge.bin", size=(4 << 30) + 1)
        long_name = "n" * (NAME_LIMIT + 1)
        for stored, reason in [
            (whole, "cannot store whole.bin: no room on the boot volume, which has 63 MB free"),
            (big, "cannot store big.bin: no room on the boot volume, which has 63 MB free"),
            (huge, "cannot store huge.bin: no room on the boot volume, which has 63 MB free"),
            (f"{long_name}={self.note}", f"cannot store {long_name}: the name is longer than 240 characters"),
            (f"/={self.note}", "cannot store /: the name is empty"),
            (self.folder / "absent.txt", f"cannot read {self.folder / 'absent.txt'}"),
        ]:
            with self.subTest(reason):
                before = self.image.read_bytes()
                self.assertEqual(tool("put", self.image, stored), (1, f"kelmora-image: {reason}\n"))
                self.assertTrue(self.image.read_bytes() == before)

    def test_a_name_of_the_longest_length_is_stored(self):
        name = "n" * NAME_LIMIT
        self.assertEqual(tool("put", self.image, f"x/../{name}={self.note}"), (0, ""))
        self.assertEqual(subprocess.run([IMAGE_TOOL, "get", self.image, name], capture_output=True).stdout,
                         b"a note")

    def test_a_volume_that_cannot_be_written_says_so(self):
        empty = self.file("empty.img", size=8 << 20)
        self.assertEqual(tool("put", empty, self.note),
                         (1, f"kelmora-image: {empty} has no readable boot volume\n"))
        loop_the_directory(self.image)
        self.assertEqual(tool("put", self.image, self.note),
                         (1, "kelmora-image: cannot store note.txt: the boot volume is damaged, and held read-only\n"))

    def test_the_efi_partition_refuses_a_name_that_fat_forbids(self):
        self.assertEqual(tool("create", self.folder / "other.img", f"a:b={self.note}", "--"),
                         (1, "kelmora-image: cannot store a:b: the name has a character that the EFI partition "
                             "cannot hold\n"))


if __name__ == "__main__":
    unittest.main()
