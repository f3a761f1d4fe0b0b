"""Patterns agree with Python's regular expressions, captures included. Usage: patterns_test.py PROGRAM"""

import pathlib
import random
import re
import subprocess
import sys
import tempfile

# Each item as a script writes it and as Python does.
ITEMS = {
    "a": "a", "B": "B", " ": " ", "|": r"\|", "{": r"\{", ".": ".",
    "%.": r"\.", "%-": "-", "%%": "%", "%(": r"\(", "%z": "z",
    "%a": "[A-Za-z]", "%A": "[^A-Za-z]", "%d": r"\d", "%D": r"\D", "%s": r"\s", "%S": r"\S",
    "%w": r"\w", "%W": r"\W", "%l": "[a-z]", "%U": "[^A-Z]", "%x": "[0-9A-Fa-f]", "%p": r"(?:[^\w\s]|_)",
    "[a-c1]": "[a-c1]", "[^a]": "[a^]", "[a%-z]": "[-az]", "[_%A]": "[^A-Za-z]", "[%L1a]": "[^b-z]",
    "[%d%s]": r"[\d\s]", "[%]a]": r"[\]a]",
}
REPEATS = [("", ""), ("", ""), ("*", "*"), ("+", "+"), ("?", "?"), ("-", "*?")]
KNOWN_CASES = [
    ("%d+", r"\d+", "ab12cd345"),
    ("(%a+)%-(%d+)", r"([A-Za-z]+)-(\d+)", "x ab-x key-42z"),
    ("^%s*(.-)%s*$", r"^\s*(.*?)\s*\Z", "  a b "),
    ("((%w+)=(%w*)),?", r"((\w+)=(\w*)),?", "a=1,b=,c=3"),
    ("/[a-c]+(X)/i", r"(?i)[a-c]+(X)", "zAbCx"),
    (r"re:[^\d ]+?", r"[^\d ]+\?", "12 ab?"),
]


def random_case(chance):
    pieces = []
    for _ in range(chance.randint(1, 5)):
        item, repeat = chance.choice(list(ITEMS)), chance.choice(REPEATS)
        pieces.append((item + repeat[0], ITEMS[item] + repeat[1]))
    for _ in range(chance.randint(0, 2)):
        first, last = sorted(chance.choices(range(len(pieces) + 1), k=2))
        pieces[first:last] = [("(", "("), *pieces[first:last], (")", ")")]
    pieces = [("^", "^")] * (chance.random() < 0.15) + pieces + [("$", r"\Z")] * (chance.random() < 0.15)
    subject = "".join(chance.choices("aaabzBG11_ \t.-%(|{^]", k=chance.randint(0, 12)))
    return "".join(ours for ours, _ in pieces), "".join(theirs for _, theirs in pieces), subject


def expected_line(expression, subject):
    """The place of the first match, then what gmatch gives."""
    expression = re.compile(expression, re.ASCII | re.DOTALL)
    first = expression.search(subject)
    results, at = [], 0
    while at <= len(subject) and (match := expression.search(subject[at:])):
        captures = match.groups() or [match[0]]
        results.append(captures[0] if len(captures) == 1 else f"[{', '.join(captures)}]")
        at += match.end() + (not match[0])
    place = f"{first.start() + 1} {first.end()}" if first else "not not"
    return f"= {place} [{', '.join(results)}]"


def main():
    chance = random.Random(1)
    cases = KNOWN_CASES + [random_case(chance) for _ in range(3000)]
    script = ["function try(s, p); i, j = string['find'](s, p); print('=', i, j, string['gmatch'](s, p)); end"]
    script += [f"try({subject!r}, {pattern!r})" for pattern, _, subject in cases]
    with tempfile.TemporaryDirectory() as folder:
        pathlib.Path(folder, "index.es").write_text("\n".join(script))
        log = subprocess.run([sys.argv[1]], cwd=folder, input="", stdout=subprocess.PIPE, text=True, check=True)

    lines = [line for line in log.stdout.split("\n") if line.startswith("= ")]
    for (pattern, expression, subject), line in zip(cases, lines, strict=True):
        if line != (expected := expected_line(expression, subject)):
            sys.exit(f"{pattern!r} in {subject!r}:\n  expected {expected}\n  got      {line}")


if __name__ == "__main__":
    main()
