"""The PNG decoder, inflater and writer against Pillow, zlib and pngcheck."""

import io
import itertools
import random
import struct
import subprocess
import unittest
import zlib

import PIL.Image

import media_tool
from media_tool import decode_png
from png_files import GRAY, GRAY_ALPHA, PALETTE, RGB, RGBA, SIGNATURE, chunk, data, file, header, noise

FULL_PALETTE = chunk(b"PLTE", random.Random(1).randbytes(768))
ONE_COLOUR = chunk(b"PLTE", b"abc")
PIXEL = data(b"\0\7")


def pillow_pixels(png):
    image = PIL.Image.open(io.BytesIO(png))
    if image.mode.startswith("I"):  # Pillow clips 16-bit gray instead of scaling it
        image = PIL.Image.frombytes("L", image.size, bytes(value >> 8 for value in image.getdata()))
    return (*image.size, image.convert("RGBA").tobytes())


class Decoder(unittest.TestCase):
    def test_every_format_gives_pillows_pixels(self):
        formats = [(depth, colour) for depth in (8, 16) for colour in (GRAY, RGB, GRAY_ALPHA, RGBA)]
        shapes = [(19, 13, 0), (19, 13, 1), (1, 1, 1), (3, 2, 1)]
        for (depth, colour), (width, height, interlace) in itertools.product(formats + [(8, PALETTE)], shapes):
            with self.subTest(depth=depth, colour=colour, width=width, interlace=interlace):
                png = noise(width, height, depth, colour, interlace, FULL_PALETTE if colour == PALETTE else b"")
                self.assertEqual(decode_png(png), pillow_pixels(png))

    def test_transparency_gives_pillows_pixels(self):
        for colour, chunks in [
            (GRAY, chunk(b"tRNS", b"\0\3")),
            (RGB, chunk(b"tRNS", b"\0\3\0\1\0\2")),
            (PALETTE, FULL_PALETTE + chunk(b"tRNS", b"\x40\0\x80")),
        ]:
            with self.subTest(colour=colour):
                png = noise(60, 60, 8, colour, 0, chunks)
                self.assertIn(0, decode_png(png).rgba[3::4])
                self.assertEqual(decode_png(png), pillow_pixels(png))

    def test_wide_samples_are_rounded_and_keys_compared_whole(self):
        row = data(struct.pack(">B4H", 0, 0x8000, 0x8001, 0x0080, 0x0081))
        image = decode_png(file(header(4, depth=16), chunk(b"tRNS", b"\x80\1"), row))
        self.assertEqual((list(image.rgba[::4]), list(image.rgba[3::4])), ([128, 128, 0, 1], [255, 0, 255, 255]))
        self.assertEqual(decode_png(file(header(), chunk(b"tRNS", b"\1\7"), PIXEL)).rgba, b"\7\7\7\xff")

    def test_forgives(self):
        stream = zlib.compress(b"\0\7")
        pieces = chunk(b"IDAT", stream[:1]), chunk(b"IDAT"), chunk(b"gAMA", b"1234"), chunk(b"IDAT", stream[1:])
        for name, png in {
            "data in pieces": file(header(), *pieces),
            "bytes after the end": file(header(), PIXEL) + b"junk",
            "a second palette": file(header(colour=PALETTE), FULL_PALETTE, chunk(b"PLTE", b"\7\7\7"), data(b"\0\0")),
        }.items():
            with self.subTest(name):
                self.assertEqual(decode_png(png), (1, 1, b"\7\7\7\xff"))

    def test_refuses(self):
        for name, png in {
            "nothing": b"",
            "a wrong signature": b"x" + file(header(), PIXEL)[1:],
            "a late header": file(chunk(b"tEXt"), header(), PIXEL),
            "a second header": file(header(), header(), PIXEL),
            "no width": file(header(0), data(b"\0")),
            "4-bit gray": file(header(2, depth=4), PIXEL),
            "a 16-bit palette": file(header(depth=16, colour=PALETTE), FULL_PALETTE, data(b"\0\0\0")),
            "colour type 1": file(header(colour=1), PIXEL),
            "interlace method 2": file(header(interlace=2), PIXEL),
            "an unknown critical chunk": file(header(), chunk(b"ABCD"), PIXEL),
            "a bad ancillary checksum": file(header(), chunk(b"tEXt")[:-1] + b"?", PIXEL),
            "no end": SIGNATURE + header() + PIXEL,
            "no data": file(header()),
            "too little data": file(header(2), PIXEL),
            "too much data": file(header(), data(b"\0\7\0")),
            "filter 5": file(header(), data(b"\5\7")),
            "no palette": file(header(colour=PALETTE), data(b"\0\0")),
            "a ragged palette": file(header(), chunk(b"PLTE", b"abcd"), PIXEL),
            "an index past the palette": file(header(colour=PALETTE), ONE_COLOUR, data(b"\0\1")),
            "alphas before the palette": file(header(colour=PALETTE), chunk(b"tRNS", b"a"), ONE_COLOUR, data(b"\0\0")),
            "a key beside alpha": file(header(colour=GRAY_ALPHA), chunk(b"tRNS"), data(b"\0\0\0")),
            "60000 x 60000 pixels": file(header(60000, 60000), PIXEL),
            "30000 x 30000 pixels": file(header(30000, 30000), PIXEL),
            "sizes whose product wraps": file(header(1 << 31, 1 << 31), PIXEL),
            "one pixel that inflates to 64 MiB": file(header(), data(bytes(64 << 20))),
        }.items():
            with self.subTest(name):
                self.assertIsNone(decode_png(png))


def inflate(stream, size):
    results = media_tool.run(stream, "inflate", size)
    return results and results[0][1]


def wrapped(bits, content):
    """A zlib stream from bits written in the order in which they are read."""
    bits = bits.replace(" ", "")
    blocks = int(bits[::-1], 2).to_bytes((len(bits) + 7) // 8, "little")
    return b"\x78\x9c" + blocks + struct.pack(">I", zlib.adler32(content))


class Inflater(unittest.TestCase):
    def test_agrees_with_zlib(self):
        pick = random.Random(2)
        skewed = bytes(pick.choices(range(256), [0.93**i for i in range(256)], k=90000))  # has long codes
        far_and_near = skewed[:32000] * 2 + b"".join(skewed[:period] * 90 for period in range(1, 20))
        for name, level, strategy in [("stored", 0, 0), ("fixed", 6, zlib.Z_FIXED), ("dynamic", 9, 0)]:
            for content in (skewed, far_and_near, bytes(1 << 20)):
                with self.subTest(name, size=len(content)):
                    packer = zlib.compressobj(level, strategy=strategy)
                    stream = packer.compress(content[:999]) + packer.flush(zlib.Z_SYNC_FLUSH)
                    stream += packer.compress(content[999:]) + packer.flush()
                    self.assertTrue(inflate(stream, len(content)) == content)

    def test_hand_made_streams(self):
        # A last dynamic block of 257 + 1 codes, in whose length code 0 means length 2 and 1 a run of zeros.
        head = "1 01 00000 00000 0011 000 000 100" + " 000" * 12 + " 100"
        # Two-bit codes for the byte 0 and the end; the run that covers the distance code overshoots the list.
        sparse = head + " 0 1 1111111 1 0101011 0 1 0000000"
        repeat_first = "1 01 00000 00000 0000 100 100 000 000 0 00"
        fixed_a = "1 10 10010001"
        good = zlib.compress(b"aaaa")
        for name, stream, size, content in [
            ("incomplete codes and no distances", wrapped(sparse + " 00 00 01", b"\0\0"), 2, b"\0\0"),
            ("a match back to the first byte", wrapped(fixed_a + " 0000001 00000 0000000", b"aaaa"), 4, b"aaaa"),
            ("a small window", b"\x08\x1d" + good[2:], 4, b"aaaa"),
            ("bits that are no code", wrapped(sparse + " 00 11 01", b"\0\0"), 2, None),
            ("a match before the first byte", wrapped(fixed_a + " 0000001 00001 0000000", b"aaaa"), 4, None),
            ("distance symbol 30", wrapped(fixed_a + " 0000001 11110 0000000", b"aaaa"), 4, None),
            ("length symbol 286", wrapped(fixed_a + " 11000110 00000 0000000", b"aaaa"), 4, None),
            ("a repeat of nothing", wrapped(repeat_first, b"a"), 1, None),
            ("three codes of one bit", wrapped("1 01 00000 00000 0000 100 100 100 000", b"a"), 1, None),
            ("block type 3", wrapped("1 11 00000", b""), 0, None),
            ("a stored length without its complement", wrapped("1 00 00000" + "0" * 32, b""), 0, None),
            ("a header not divisible by 31", b"\x78\x9d" + good[2:], 4, None),
            ("a preset dictionary", b"\x78\xbb" + good[2:], 4, None),
            ("a byte before the checksum", good[:-4] + b"\0" + good[-4:], 4, None),
            ("a wrong checksum", good[:-1] + bytes([good[-1] ^ 1]), 4, None),
            ("a match past the expected size", wrapped(fixed_a + " 0000001 00000 0000000", b"aaa"), 3, None),
        ]:
            with self.subTest(name):
                self.assertEqual(inflate(stream, size), content)


class Writer(unittest.TestCase):
    def save(self, rgba, width, height, volume="writable"):
        results = media_tool.run(rgba, "save", width, height, volume)
        return results and results[0][1]

    def test_others_read_its_files(self):
        for width, height, data_chunks in [(1, 1, 1), (16384, 5, 2)]:
            with self.subTest(width=width):
                rgba = random.Random(3).randbytes(4 * width * height)
                png = self.save(rgba, width, height)
                subprocess.run(["pngcheck", "-q"], input=png, check=True)
                self.assertTrue(pillow_pixels(png) == (width, height, rgba))
                self.assertEqual(png.count(b"IDAT"), data_chunks)

    def test_picks_the_cheapest_filter_and_the_first_of_equals(self):
        rows = [[90] * 8, [90] * 8, [0] * 8, [2] * 4 + [1] * 4]
        png = self.save(bytes(sum(rows, [])), 2, 4)
        filtered = zlib.decompressobj().decompress(png[png.index(b"IDAT") + 4 :])
        self.assertEqual(list(filtered[::9]), [1, 2, 0, 0])

    def test_reports_failure(self):
        self.assertIsNone(self.save(b"rgba", 0, 1))
        self.assertIsNone(self.save(b"rgba", 1, 1, "read-only"))


if __name__ == "__main__":
    unittest.main()
