"""A runner that accepts wrong output would silence every language test at once."""

import pathlib
import sys
import unittest

sys.dont_write_bytecode = True
import transcript


def problems(text, log):
    parsed = transcript.parse(pathlib.Path("example"), list(enumerate(text.split("|"), 1)))
    return transcript.compare(parsed, log.split("|"))


class Comparison(unittest.TestCase):
    def test_accepts(self):
        for text, log in [
            ("# note|@ a|1||@ b", "banner|@ a|1|@ b|"),
            ("@ a|at {{\\d{2}}}.|...|end|{{}}", "@ a|at 12.|x|end|end|"),
            ("@ a|\\...|\\# b|@|@ a", "@ a|...|# b|@ a"),
            ("|banner|@ a", "banner||@ a"),
        ]:
            self.assertEqual(problems(text, log), [], text)

    def test_refuses(self):
        for text, log in [
            ("@ a|1", "@ a|12"),
            ("@ a|1", "@ a"),
            ("@ a", "@ a|1"),
            ("@ a|1|2", "@ a|1||2"),
            ("@ a|1|{{}}", "@ a|1"),
            ("@ a|a.c", "@ a|abc"),
            ("@ a|...|end", "@ a|end|more"),
            ("@ a|...|@ b", "@ a|crash"),
            ("banner|@ a", "other|@ a"),
        ]:
            self.assertNotEqual(problems(text, log), [], text)


if __name__ == "__main__":
    unittest.main()
