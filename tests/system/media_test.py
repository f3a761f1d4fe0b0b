"""The media fields of the API table, and the volume's bitmap font, on the machine."""

import io
import pathlib
import struct
import unittest
import zlib

import PIL.Image

from tests.kernel.media import media_tool, png_files, wav_files
from tests.system.harness import Session, SystemTest, test_program

FONT = pathlib.Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf").read_bytes()
PNG = png_files.noise(50, 40, 8, png_files.RGBA, 1)
SAMPLES = range(-1000, 1000)
WAV = wav_files.file(wav_files.fmt(), wav_files.data("h", *SAMPLES))

# One 8 x 16 glyph, for "@": a triangle.
TRIANGLE = bytes(0xFF >> row // 2 for row in range(16))
BITMAP_FONT = b"EBF1" + bytes([8, 16, ord("@"), 1, 1, 0, 0, 0]) + TRIANGLE
BLACK = 0x000000


def expected_log():
    pixels = PIL.Image.open(io.BytesIO(PNG)).tobytes()
    stereo = b"".join(struct.pack("<hh", sample, sample) for sample in SAMPLES)
    text = media_tool.render(FONT, "Kelmora\nçà et là", 23.5, (10, 20, 30, 200))
    log = ["RUN media_check"]
    for name, first, second, data in [("png", 50, 40, pixels), ("wav", 8000, 2000, stereo), ("text", *text)]:
        log += [f"{name} 1 {first} {second} {zlib.crc32(data)}"] * 2 + [f"{name} 0 0 0 0"]
    return log + ["png without low memory 0 0 0 0", "RET 0"]


class Media(SystemTest):
    def check(self, arch, memory):
        files = {"image.png": PNG, "sound.wav": WAV, "font.ttf": FONT, "bitmap-font.ebf": BITMAP_FONT}
        put = [self.file(*file) for file in files.items()] + [test_program("media_check", arch)]
        with Session(put=put, arch=arch, memory=memory) as system:
            self.assertEqual(system.type("media_check"), expected_log())

            triangle = tuple(bool(row << x & 0x80) for row in TRIANGLE for x in range(8))
            system.type("cls()")
            self.assertEqual(system.screen().glyph(24, 2, BLACK), triangle)
            system.type("font(0)", "cls()")
            self.assertNotEqual(system.screen().glyph(24, 2, BLACK), triangle)

    def test_with_memory_above_4_gib(self):
        self.check("x86_64", 6144)

    def test_32_bit_kernel(self):
        self.check("i386", 256)


if __name__ == "__main__":
    unittest.main()
