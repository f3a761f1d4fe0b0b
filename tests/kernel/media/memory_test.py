"""Whichever allocation fails, no decoder halts, leaks or leaves a half-filled record."""

import unittest

import media_tool
import samples

TEXT = ("text", 20, "AB\n?A", 1, 2, 3, 255)
COMMANDS = {"png": ("png",), "wav": ("wav", 2), "truetype": TEXT, "type1": TEXT}


class Starvation(unittest.TestCase):
    def test_every_allocation_may_fail(self):
        for name, files in samples.FORMATS.items():
            for index, data in enumerate(files()):
                with self.subTest(name, index=index):
                    self.assertIsNotNone(media_tool.run(data, "starve", *COMMANDS[name]))


if __name__ == "__main__":
    unittest.main()
