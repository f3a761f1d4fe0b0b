"""Each run of the kernel gives the disks and volumes that it prepares identifiers of their own, and leaves the
script's random numbers on their sequence meanwhile."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from tools.vm import IMAGE_TOOL

SECTOR = 512
PARTITION_START = 2048
SEED = 7

# Where other systems find what tells the disk, its partition and its volume apart: (offset, bytes).
IDENTIFIERS = {
    "GPT": {"disk GUID": (SECTOR + 56, 16), "partition GUID": (2 * SECTOR + 16, 16),
            "volume serial": (PARTITION_START * SECTOR + 39, 4)},
    "MBR": {"disk signature": (440, 4), "volume serial": (PARTITION_START * SECTOR + 39, 4)},
}


def next_random(state):
    """The script's generator, as its guide describes it."""
    return (state * 1664525 + 1013904223) % 2**32


class Identifiers(unittest.TestCase):
    kernel = None

    def prepare(self, table):
        """Runs the kernel once over a disk of its own, which gets a new table with one FAT16 partition between
        the seeding of the script's random numbers and a draw. Gives the disk's first bytes and the draw."""
        with tempfile.TemporaryDirectory() as folder:
            disk = Path(folder, "disk.img")
            subprocess.run([IMAGE_TOOL, "create", disk, "--"], check=True)
            lines = [f"math.randomSeed({SEED})", 'ok = device("unmount", 3)', f'ok = device("table", 1, "{table}")',
                     f'ok = device("create", 1, {PARTITION_START}, 30000)', 'ok = device("wipe", 2, "FAT16")',
                     "print(random(1000000))"]
            log = subprocess.run([self.kernel, disk], input="".join(f"{line}\n" for line in lines),
                                 capture_output=True, text=True, check=True).stdout.splitlines()
            self.assertIn("WIPE 2 FAT16", log)
            with open(disk, "rb") as image:
                return image.read((PARTITION_START + 1) * SECTOR), log[-1]

    def test_two_runs_prepare_two_different_disks_and_draw_the_same_numbers(self):
        for table, places in IDENTIFIERS.items():
            with self.subTest(table=table):
                (first, drawn), (second, drawn_again) = self.prepare(table), self.prepare(table)
                for name, (offset, size) in places.items():
                    self.assertNotEqual(first[offset:][:size], second[offset:][:size], name)
                self.assertEqual([drawn, drawn_again], [str(next_random(SEED) % 1000000 + 1)] * 2)


if __name__ == "__main__":
    Identifiers.kernel = sys.argv.pop(1)
    unittest.main()
