#!/usr/bin/python3
"""Times a language beside python3 running the same algorithms (bench/workloads/*.py).

A language supplies a folder with one script for each workload, named like it, in which @N@ stands for the
size; it must print what the Python one prints. Any other script in the folder is timed for scaling only,
and gives its size in its name: gsub.200000.es.

Every figure is CPU time as bench/measure.py takes it, less that of starting and leaving. The runs behind one
script's lines, those of starting and leaving included, take turns, so that they meet the same machine.
"""

import argparse
import pathlib
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
from measure import SAMPLES, processes_seconds  # beside this file, so that it also runs on its own

ROOT = pathlib.Path(__file__).resolve().parents[1]
SIZES = {"calls": 200, "loop": 5_000_000, "table": 300_000, "appends": 2_000_000, "strings": 1_000_000}
SCALING_TARGET = 15  # for ten times the data
AUTORUN_FILES = {
    "kelmora": "startup.es",
    "eskarnscript": "index.es",
    "eskarnlua": "index.lua",
    "eskarnrosk": "index.rb",
}


def measure(runs, samples):
    """The seconds of each of several runs, and the lines that each printed. A run is a pair: a function that
    puts a source text into a folder and gives the command that runs it there, and that text."""
    with tempfile.TemporaryDirectory() as name:
        commands = []
        for number, (prepare, source) in enumerate(runs):
            folder = pathlib.Path(name, str(number))
            folder.mkdir()
            commands.append({"args": prepare(folder, source), "cwd": folder, "input": b""})
        return [(seconds, printed.decode("latin-1").splitlines())
                for seconds, printed in processes_seconds(commands, samples)]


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


def less_start(seconds, start):
    return max(seconds - start, 1e-4)


def time_script(script, language, options):
    name, *given_size, _ = script.name.split(".")
    size = int(given_size[0]) if given_size else SIZES[name]
    source = script.read_text()
    runs = [(language, source.replace("@N@", str(size))), (language, source.replace("@N@", str(size // 10))),
            (language, "\n")]
    if not given_size:
        workload = (ROOT / f"bench/workloads/{name}.py").read_text()
        runs += [(prepare_python, workload.replace("@N@", str(size))), (prepare_python, "\n")]
    measured = measure(runs, options.samples)
    (full, printed), (tenth, _), (start, _) = measured[:3]
    if any("autorun failed" in line or "error" in line.lower() for line in printed):
        sys.exit("\n".join([f"{script} failed:", *printed]))

    what = f"{options.binary.name} {name} ({size:,})"
    if not given_size:
        (yardstick, expected), (python_start, _) = measured[3:]
        if expected[0] not in printed:
            sys.exit("\n".join([f"{script} should print {expected[0]}, not:", *printed]))
        report(what, less_start(full, start), "python3", less_start(yardstick, python_start), options.target)
    report(what, less_start(full, start), "a tenth of the data", less_start(tenth, start), SCALING_TARGET)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", type=lambda text: pathlib.Path(text).resolve(), help="a program in build/host")
    parser.add_argument("scripts", type=pathlib.Path, help="the language's folder, or one script in it")
    parser.add_argument("target", type=float, help="the highest acceptable ratio to python3")
    parser.add_argument("--samples", type=int, default=SAMPLES)
    options = parser.parse_args()

    language = prepare_language(options.binary)
    scripts = options.scripts.glob("*.*") if options.scripts.is_dir() else [options.scripts]
    for script in sorted(scripts, key=lambda path: (path.name.count("."), path.name)):
        if script.name != "CMakeLists.txt":
            time_script(script, language, options)


if __name__ == "__main__":
    main()
