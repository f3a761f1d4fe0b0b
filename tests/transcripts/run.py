#!/usr/bin/python3
"""Runs transcripts on the Linux builds or on the booted image. README.md describes them."""

import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
from transcript import ENCODING, ESCAPE, PROMPTS, SHELL, compare, load

ROOT = pathlib.Path(__file__).resolve().parents[2]
IMAGE_TOOL = ROOT / "build/host/kelmora-image"
AUTORUN_FILES = ("index.", "startup.")


def converse(command, typed, folder, timeout):
    """Types the lines at a process. Returns its log, and a complaint if it ended badly."""
    keys = "".join(line + "\n" for line in typed).encode(ENCODING)
    try:
        done = subprocess.run(command, input=keys, cwd=folder, capture_output=True, timeout=timeout)
        output, complaint = done.stdout, None
        if done.returncode != 0:
            complaint = f"exit status {done.returncode}\n{done.stderr.decode(ENCODING)[:6000]}"
    except subprocess.TimeoutExpired as expired:
        output, complaint = expired.stdout or b"", f"still running after {timeout} s"
    return output.decode(ENCODING).split("\n")[:-1], complaint


def write_files(files, folder):
    for name, content in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(content)
    return [folder / name for name in files]


def run_on_linux(transcripts, options):
    """Yields each transcript with its log and any complaint."""
    for transcript in transcripts:
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            write_files(transcript.files, folder)
            command = [options.binaries / transcript.program]
            if transcript.program == SHELL:
                command.append("volume.img")
                files = [f"{file}={file}" for file in transcript.files]
                subprocess.run([IMAGE_TOOL, "create", "volume.img", "--", *files], cwd=folder, check=True)
            yield transcript, *converse(command, transcript.typed(), folder, options.timeout)


def plan_boots(transcripts):
    """Groups the transcripts into as few boots as their files allow."""
    shared, alone = [], []
    for transcript in transcripts:
        if transcript.alone or any(name.startswith(AUTORUN_FILES) for name in transcript.files):
            alone.append([transcript])
            continue
        for boot in shared:
            if not any(transcript.files.keys() & other.files.keys() for other in boot):
                boot.append(transcript)
                break
        else:
            shared.append([transcript])
    return shared + alone


def marker(index):
    return f"REM transcript {index}"


def keys_for_boot(transcripts):
    typed = []
    for index, transcript in enumerate(transcripts):
        start = [] if transcript.program == SHELL else [transcript.program]
        # Escape leaves a program that is still running, and does nothing at the shell's prompt.
        typed += [*start, *transcript.typed(), ESCAPE, marker(index)]
    return typed


def own_lines(transcript, log):
    """Takes out what the runner's starting and leaving of a program put into the log."""
    start = f"RUN {transcript.program}"  # the kernel's answer to the typed name
    if transcript.program != SHELL and start in log:
        log = log[log.index(start) + 1:]
    expects_result = any(line.startswith("RET ") for line in transcript.steps[-1].expected)
    ran_program = transcript.programs != [SHELL]
    return log[:-1] if ran_program and log[-1:] == ["RET 1"] and not expects_result else log


def run_on_machine(transcripts, options):
    for boot in plan_boots(transcripts):
        with tempfile.TemporaryDirectory() as name:
            command = [ROOT / "tools/console", "--arch", options.arch, "--timeout", str(options.timeout)]
            for transcript in boot:
                for file in write_files(transcript.files, pathlib.Path(name)):
                    command += ["--put", file]
            log, complaint = converse(command, keys_for_boot(boot), name, None)
        for index, transcript in enumerate(boot):
            echo = PROMPTS[SHELL] + marker(index)
            if echo not in log:
                yield transcript, log, complaint or "the shell's prompt never came back"
                break
            end = log.index(echo)
            yield transcript, own_lines(transcript, log[:end]), complaint if transcript is boot[-1] else None
            log = log[end + 1:]


def parse_options():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("paths", nargs="+", type=pathlib.Path, help="transcripts, guides or folders of them")
    parser.add_argument("--machine", action="store_true", help="boot the image instead of running on Linux")
    parser.add_argument("--arch", choices=["x86_64", "i386"], default="x86_64", help="the kernel to boot")
    parser.add_argument("--binaries", type=lambda text: pathlib.Path(text).resolve(),
                        default=ROOT / "build/sanitize", help="the folder of the Linux builds")
    parser.add_argument("--timeout", type=int, default=300, help="seconds for one process or one boot")
    parser.add_argument("--show", action="store_true", help="print each session's log")
    return parser.parse_args()


def main():
    options = parse_options()
    sys.stdout.reconfigure(encoding=ENCODING, errors="replace")
    found = [transcript for path in options.paths for transcript in load(path)]
    if not found:
        sys.exit("no transcripts found")
    chosen = [transcript for transcript in found if transcript.runs_on("machine" if options.machine else "linux")]
    if options.arch == "i386":  # the programs exist for x86-64 only
        chosen = [transcript for transcript in chosen if transcript.programs == [SHELL]]

    passed = 0
    for transcript, log, complaint in (run_on_machine if options.machine else run_on_linux)(chosen, options):
        problems = compare(transcript, log) + ([f"{transcript.name}: {complaint}"] if complaint else [])
        for text in (log if options.show else []) + problems:
            print(text)
        passed += not problems
    print(f"{passed} of {len(chosen)} transcripts passed")
    return 0 if passed == len(chosen) else 1


if __name__ == "__main__":
    sys.exit(main())
