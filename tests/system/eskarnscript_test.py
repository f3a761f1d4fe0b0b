"""The EskarnScript program on the booted image: what it leaves on the disk and in the kernel's memory."""

import struct
import unittest

from tests.system.harness import Session, SystemTest, run

SECTOR = 512
EBPT_SECTOR = 65
EBPT_READ_ONLY = 1

WRITE_AND_CLOSE = "f = io['open']('{}', 'w'); print(f['write']({}), f['close'](), f['close']())"

# The shell shows free memory in whole megabytes, so each run takes more than one.
FILL_THE_PATTERN_CACHE = b"for i = 1, 3000; gsub('a', '(%a+)%s*=%s*(%d+)' + i, ''); end; return 'filled'"


class EskarnScript(SystemTest):
    def read_only_disk(self):
        """An EBPT disk whose one partition, a FAT12 volume, is marked read-only."""
        disk, start = self.blank_disk(4), 128
        run("/usr/sbin/mkfs.fat", "-F", "12", f"--offset={start}", disk, "2048")
        with open(disk, "r+b") as file:
            file.seek(EBPT_SECTOR * SECTOR)
            file.write(struct.pack("<4sHH24x4I16x", b"EBPT", 1, 1, 1, start, 0, EBPT_READ_ONLY))
        return disk

    def run_line(self, system, line):
        system.type("eskarnscript")
        output = system.type(line)
        self.assertEqual(system.type("exit"), ["RET 1"])
        return output

    def test_files_and_memory(self):
        disk = self.own_image()
        with Session(disk=disk, second_disk=self.read_only_disk()) as system:
            self.assertEqual(self.run_line(system, WRITE_AND_CLOSE.format("kept.txt", "'kept ', 42")),
                             ["true true true"])
            larger_than_the_volume = "string['rep']('x', 70000000)"
            self.assertEqual(self.run_line(system, WRITE_AND_CLOSE.format("huge", larger_than_the_volume)),
                             ["false false true"])

            system.type("device('unmount', 3)", "device('list')", "device('mount', 5, 'FAT12')")
            self.assertEqual(system.type("ok = device('target', 5)"), ["TARGET 5"])
            self.assertEqual(self.run_line(system, WRITE_AND_CLOSE.format("refused", 1)), ["false false true"])

        with Session(disk=disk, put=[self.file("index.es", FILL_THE_PATTERN_CACHE)]) as system:
            self.assertEqual(system.type("print(read('kept.txt'))"), ["kept 42"])
            system.type("eskarnscript", "exit")  # the kernel keeps the files that it has read
            memory_before = system.type("hardware('ram')")
            for _ in range(20):
                self.assertEqual(system.type("eskarnscript", "exit")[-2:], ["filled", "RET 1"])
            self.assertEqual(system.type("hardware('ram')"), memory_before)


if __name__ == "__main__":
    unittest.main()
