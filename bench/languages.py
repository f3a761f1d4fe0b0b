#!/usr/bin/python3
"""Times a language beside python3 running the same algorithms (bench/workloads/*.py).

A language supplies a folder with one script for each workload, named like it, in which @N@ stands for the
size; it must print what the Python one prints. Any other script in the folder is timed for scaling only,
and gives its size in its name: gsub.200000.es.

Every figure is CPU time as bench/measure.py takes it, less that of starting and leaving.
"""

import argparse
import pathlib
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
from bench.measure import SAMPLES, process_seconds

ROOT = pathlib.Path(__file__).resolve().parents[1]
SIZES = {"calls": 200, "loop": 5_000_000, "table": 300_000, "appends": 2_000_000, "strings": 1_000_000}
SCALING_TARGET = 15  # for ten times the data
AUTORUN_FILES = {
    "kelmora": "startup.es",
    "eskarnscript": "index.es",
    "eskarnlua": "index.lua",
    "eskarnrosk": "index.rb",
}


class Interpreter:
    """Runs a source text in a folder of its own."""

    def __init__(self, samples, prepare):
        self.samples = samples
        self.prepare = prepare
        self.overhead = 0
        self.overhead = self.measure("\n")[0]

    def measure(self, source):
        """The time, and the lines that were printed."""
        with tempfile.TemporaryDirectory() as folder:
            command = self.prepare(pathlib.Path(folder), source)
            seconds, printed = process_seconds(command, self.samples, input=b"", cwd=folder)
        return max(seconds - self.overhead, 1e-4), printed.decode("latin-1").splitlines()

    def run(self, script, size):
        return self.measure(script.read_text().replace("@N@", str(size)))


def prepare_python(folder, source):
    (folder / "main.py").write_text(source)
    return [sys.executable, "main.py"]


def prepare_language(binary):
    def prepare(folder, source):
        script = folder / AUTORUN_FILES[binary.name]
        script.write_text(source)
        if binary.name != "kelmora":
            return [binary]
        subprocess.run([binary.with_name("kelmora-image"), "create", folder / "volume.img", "--", script], check=True)
        return [binary, "volume.img"]

    return prepare


def report(what, seconds, yardstick_name, yardstick, target):
    ratio = seconds / yardstick
    print(f"{what}: {seconds * 1000:.0f} ms  vs {yardstick_name} {yardstick * 1000:.1f} ms  "
          f"ratio {ratio:.2f} (target <= {target:g}){'' if ratio <= target else '  MISSED'}", flush=True)


def time_script(script, language, python, options):
    name, *given_size, _ = script.name.split(".")
    size = int(given_size[0]) if given_size else SIZES[name]
    seconds, printed = language.run(script, size)
    if any("autorun failed" in line or "error" in line.lower() for line in printed):
        sys.exit("\n".join([f"{script} failed:", *printed]))

    what = f"{options.binary.name} {name} ({size:,})"
    if not given_size:
        yardstick, expected = python.run(ROOT / f"bench/workloads/{name}.py", size)
        if expected[0] not in printed:
            sys.exit("\n".join([f"{script} should print {expected[0]}, not:", *printed]))
        report(what, seconds, "python3", yardstick, options.target)
    report(what, seconds, "a tenth of the data", language.run(script, size // 10)[0], SCALING_TARGET)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", type=lambda text: pathlib.Path(text).resolve(), help="a program in build/host")
    parser.add_argument("scripts", type=pathlib.Path, help="the language's folder, or one script in it")
    parser.add_argument("target", type=float, help="the highest acceptable ratio to python3")
    parser.add_argument("--samples", type=int, default=SAMPLES)
    options = parser.parse_args()

    language = Interpreter(options.samples, prepare_language(options.binary))
    python = Interpreter(options.samples, prepare_python)
    scripts = options.scripts.glob("*.*") if options.scripts.is_dir() else [options.scripts]
    for script in sorted(scripts, key=lambda path: (path.name.count("."), path.name)):
        if script.name != "CMakeLists.txt":
            time_script(script, language, python, options)


if __name__ == "__main__":
    main()
