"""What a test of the booted image needs. A boot takes seconds, so put many checks in one.

    with Session() as system:
        assert system.type("1 + 1") == ["2"]
"""

import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from tools.vm import BUILD, IMAGE, IMAGE_TOOL, Machine

TIMEOUT_SECONDS = 400  # generous: many machines may be running at once
BOOT_VOLUME_OFFSET = 32 << 20  # where the image tool puts its EKFS64 volume

CELL_WIDTH, CELL_HEIGHT = 8, 16


def test_program(name, arch="x86_64"):
    """The Mach-O file of a program that is built under tests/."""
    return BUILD / arch / "macho" / name


def run(*command, **options):
    """Runs a command that must succeed, and gives its output."""
    return subprocess.run(command, check=True, capture_output=True, **options).stdout


def guide_section(guide, heading):
    """The text of a guide's section, without its heading."""
    return guide.read_text().split(f"\n## {heading}\n", 1)[1].split("\n## ", 1)[0]


def code_blocks(text, kind=""):
    """The lines of each fenced block of one kind in a guide's text."""
    return [block.splitlines() for block in re.findall(rf"^```{kind}\n(.*?)\n```$", text, re.DOTALL | re.MULTILINE)]


def read_from_image(image, name):
    return run(IMAGE_TOOL, "get", image, name)


class Session(Machine):
    """A machine at its first prompt. Takes Machine's options; `log` holds every line so far."""

    def __init__(self, **options):
        self.log = []
        super().__init__(lambda text: self.log.extend(text.decode("latin-1").split("\n")[:-1]),
                         **{"timeout": TIMEOUT_SECONDS, **options})
        try:
            self.start()
            self.wait_for_prompt()
        except BaseException:
            self.power_off()
            raise

    def type(self, *lines):
        """Types lines and gives what was logged meanwhile, without their echoes."""
        output = []
        for line in lines:
            echo = self.wait_for_prompt().decode() + line.strip()
            start = len(self.log)
            self.send(line.encode("latin-1") + b"\n")
            self.wait_for_prompt()
            output += self.log[start + (self.log[start:start + 1] == [echo]):]
        return output

    def wait_for_log(self, line):
        self.wait_until(lambda: self.log[-1:] == [line])

    def screen(self):
        with tempfile.NamedTemporaryFile() as file:
            self.screenshot(file.name, "ppm")
            return Screen.from_ppm(Path(file.name).read_bytes())


class Screen:
    """Pixels as 0xRRGGBB."""

    def __init__(self, width, height, pixel):
        self.width, self.height, self.pixel = width, height, pixel

    @staticmethod
    def from_ppm(data):
        _, size, _, rgb = data.split(b"\n", 3)
        width, height = map(int, size.split())

        def pixel(x, y):
            at = 3 * (y * width + x)
            return int.from_bytes(rgb[at:at + 3], "big")

        return Screen(width, height, pixel)

    def glyph(self, row, column, ink):
        """Which pixels of a character cell have the colour `ink`."""
        left, top = column * CELL_WIDTH, row * CELL_HEIGHT
        return tuple(self.pixel(left + x, top + y) == ink
                     for y in range(CELL_HEIGHT) for x in range(CELL_WIDTH))

    def text(self, font, ink):
        """Reads the lines that are not blank. `font` maps glyphs to characters."""
        columns = range(self.width // CELL_WIDTH)
        rows = ("".join(font.get(self.glyph(row, column, ink), "?") for column in columns)
                for row in range(self.height // CELL_HEIGHT))
        return [row.strip() for row in rows if row.strip()]


class SystemTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory()))

    def file(self, name, content):
        (self.folder / name).write_bytes(content)
        return self.folder / name

    def own_image(self, name="own.img"):
        return shutil.copyfile(IMAGE, self.folder / name)

    def blank_disk(self, mib, name="blank.img"):
        with open(self.folder / name, "wb") as disk:
            disk.truncate(mib << 20)
        return self.folder / name
