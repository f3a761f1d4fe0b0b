"""A benchmark script with a first line to run it by runs so from any folder, with nothing set up beforehand, as
one does to time a single script while profiling."""

import os
import subprocess
import unittest

from tools.vm import ROOT


class OnItsOwn(unittest.TestCase):
    def test_the_language_benchmark_starts_without_the_project_on_the_path(self):
        environment = {name: value for name, value in os.environ.items() if name != "PYTHONPATH"}
        done = subprocess.run([ROOT / "bench/languages.py", "--help"], cwd="/", env=environment,
                              capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertIn("the highest acceptable ratio to python3", done.stdout)


if __name__ == "__main__":
    unittest.main()
