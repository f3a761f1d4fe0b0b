"""Runs the codecs through `media_tool`, as built with the sanitizers."""

import collections
import pathlib
import subprocess

TOOL = pathlib.Path(__file__).resolve().parents[3] / "build/sanitize/media_tool"
REFUSED = 3

Image = collections.namedtuple("Image", "width height rgba")
Glyph = collections.namedtuple("Glyph", "left top width height advance coverage")


def run(data, *arguments):
    """The tool's results as pairs of numbers and bytes, or None when the codec refused the data."""
    command = [TOOL, *(a if isinstance(a, bytes) else str(a) for a in arguments)]
    done = subprocess.run(command, input=data, capture_output=True, timeout=60)
    if done.returncode == REFUSED:
        return None
    if done.returncode != 0:
        raise AssertionError(f"{arguments[0]} ended with {done.returncode}: {done.stderr.decode()}")
    results, rest = [], done.stdout
    while rest:
        line, rest = rest.split(b"\n", 1)
        size, *numbers = (float(word) for word in line.split())
        results.append((numbers, rest[: int(size)]))
        rest = rest[int(size) :]
    return results


def _image(results):
    return results and Image(*map(int, results[0][0]), results[0][1])


def decode_png(data):
    return _image(run(data, "png"))


def render(font, text, size, colour=(0, 0, 0, 255), resize=None):
    return _image(run(font, "text", size, text, *colour, *([] if resize is None else [resize])))


def glyphs(font, size, characters):
    results = run(font, "glyphs", size, *map(ord, characters))
    return results and [Glyph(*numbers, coverage) for numbers, coverage in results]
