"""Reads transcripts and compares them with a console log. README.md describes the format.

Text is handled as Latin-1 throughout, so that any byte a script prints can be compared.
"""

import dataclasses
import difflib
import pathlib
import re

ENCODING = "latin-1"
ESCAPE = "\x1b"
SHELL = "kelmora"
PROMPTS = {
    SHELL: "@ ",
    "eskarnscript": "eskarnscript> ",
    "eskarnlua": "eskarnlua> ",
    "eskarnrosk": "eskarnrosk> ",
}
LONGEST_ECHO = 511
ANY_LINES = "..."


@dataclasses.dataclass
class Step:
    """One line that the log echoes, whatever is typed before the next such line, and the output."""

    place: str
    echo: str | None  # None for what precedes the first prompt
    typed: list[str] = dataclasses.field(default_factory=list)
    expected: list[str] = dataclasses.field(default_factory=list)


@dataclasses.dataclass
class Transcript:
    name: str
    steps: list[Step]
    programs: list[str] = dataclasses.field(default_factory=list)  # in order of appearance
    files: dict[str, bytes] = dataclasses.field(default_factory=dict)
    only: str | None = None
    alone: bool = False

    @property
    def program(self):
        return self.programs[0]

    def typed(self):
        return [line for step in self.steps for line in step.typed]

    def runs_on(self, place):
        return self.only in (None, place) and (place == "machine" or len(self.programs) == 1)


class _Parser:
    def __init__(self, path, first_line):
        self.path = path
        self.place = f"{path}:{first_line}"
        self.transcript = Transcript(self.place, [Step(self.place, None)])
        self.open_file = None

    def read(self, number, line):
        self.place = f"{self.path}:{number}"
        if line.startswith("#|"):
            self.transcript.files[self.open_file] += (line[3:] + "\n").encode(ENCODING)
        elif re.match(r"#[a-z]", line):
            self.directive(*line[1:].partition(" ")[::2])
        elif not re.match(r"#( |$)", line) and not self.prompt_line(line):
            self.transcript.steps[-1].expected.append(line)

    def prompt_line(self, line):
        for program, prompt in PROMPTS.items():
            if not line.startswith(prompt) and line != prompt.rstrip():
                continue
            if program not in self.transcript.programs:
                self.transcript.programs.append(program)
            text = line[len(prompt):]
            if text:  # an empty line leaves no trace in the log
                self.transcript.steps.append(Step(self.place, line[:LONGEST_ECHO]))
            self.transcript.steps[-1].typed.append(text)
            return True
        return False

    def directive(self, word, argument):
        if word == "file":
            self.open_file = argument
            self.transcript.files[argument] = b""
        elif word == "put":
            source, _, name = argument.partition(" ")
            source = self.path.parent / source
            self.transcript.files[name or source.name] = source.read_bytes()
        elif word in ("type", "escape"):
            self.transcript.steps[-1].typed.append(argument if word == "type" else ESCAPE)
        elif word == "only" and argument in ("linux", "machine"):
            self.transcript.only = argument
        elif word == "alone":
            self.transcript.alone = True
        else:
            raise SystemExit(f"{self.place}: unknown directive #{word} {argument}")


def parse(path, numbered_lines):
    parser = _Parser(path, numbered_lines[0][0])
    for number, line in numbered_lines:
        parser.read(number, line)
    if not parser.transcript.programs:
        raise SystemExit(f"{parser.transcript.name}: no line with a prompt")
    return parser.transcript


def _guide_sessions(path, numbered_lines):
    """The fenced blocks of a guide, joined where they use the same prompts."""
    sessions, block = {}, None
    for number, line in numbered_lines:
        if block is None:
            block = [] if line == "```transcript" else None
        elif line != "```":
            block.append((number, line))
        else:
            parsed = parse(path, block)
            key = parsed.name if parsed.alone else (*parsed.programs, parsed.only)
            sessions.setdefault(key, []).extend(block)
            block = None
    return sessions.values()


def load(path: pathlib.Path):
    """All transcripts in a file, a guide or a folder."""
    if path.is_dir():
        files = sorted([*path.glob("*.transcript"), *path.glob("*.md")])
        return [transcript for file in files for transcript in load(file)]
    lines = list(enumerate(path.read_text(ENCODING).split("\n"), 1))
    sessions = _guide_sessions(path, lines) if path.suffix == ".md" else [lines]
    return [parse(path, session) for session in sessions]


def _line_matches(expected, actual):
    if expected.startswith("\\"):
        return expected[1:] == actual
    # Closing braces that belong to the expression, as in {{\d{2}}}, come first.
    pieces = re.split(r"\{\{(.*?\}*)\}\}", expected)
    pattern = "".join(f"(?:{piece})" if i % 2 else re.escape(piece) for i, piece in enumerate(pieces))
    return re.fullmatch(pattern, actual) is not None


def _without_trailing_blanks(lines):
    while lines and not lines[-1]:
        lines = lines[:-1]
    return lines


def output_matches(expected, actual):
    reached = {0}  # how many lines of output the expected lines so far can account for
    for line in _without_trailing_blanks(expected):
        if line == ANY_LINES:
            reached = set(range(min(reached), len(actual) + 1))
        else:
            reached = {at + 1 for at in reached if at < len(actual) and _line_matches(line, actual[at])}
        if not reached:
            return False
    return not any(actual[max(reached):])


def _difference(step, actual):
    expected = _without_trailing_blanks(step.expected)
    lines = list(difflib.unified_diff(expected, _without_trailing_blanks(actual), lineterm="", n=2))[3:]
    return "\n".join([f"{step.place}: {step.echo or 'at the start'}", *("    " + line for line in lines[:40])])


def _find_echo(log, echo, start):
    return next((at for at in range(start, len(log)) if log[at].rstrip() == echo.rstrip()), None)


def compare(transcript, log):
    """What differs between a transcript and the lines of its log, as a list of messages."""
    problems, start = [], 0
    for step, following in zip(transcript.steps, [*transcript.steps[1:], None]):
        end = _find_echo(log, following.echo, start) if following else len(log)
        if end is None:
            last_lines = "".join(f"\n    {line}" for line in log[start:][-15:])
            return [*problems, f"{following.place}: never reached; after {step.echo!r} came:{last_lines}"]
        expected = step.expected
        if step.echo is None:
            expected = expected[next((i for i, line in enumerate(expected) if line), len(expected)):]
            expected = expected or [ANY_LINES]
        if not output_matches(expected, log[start:end]):
            problems.append(_difference(step, log[start:end]))
        start = end + 1
    return problems
