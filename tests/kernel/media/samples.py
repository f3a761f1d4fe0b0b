"""A few small valid files of each format, which between them reach most of each decoder.

Run as a script, it writes them into FOLDER/<format>/ as the fuzzers' first inputs.
"""

import pathlib
import sys
import zlib

import font_files as font
import png_files as png
import wav_files as wav


def pngs():
    palette = png.chunk(b"PLTE", bytes(range(256)) * 3) + png.chunk(b"tRNS", b"\0\x80")
    yield png.noise(9, 7, 8, png.PALETTE, 1, palette)
    yield png.noise(5, 6, 16, png.RGB, 0, png.chunk(b"tRNS", bytes(6)))
    yield png.noise(20, 9, 8, png.RGBA, 1)
    for colour, channels in png.CHANNELS.items():
        rows = b"".join(bytes([kind] + [0] * 3 * channels) for kind in range(5))
        stored = png.chunk(b"IDAT", zlib.compress(rows, 0))
        yield png.file(png.header(3, 5, 8, colour), png.chunk(b"PLTE", b"abc"), stored)


def wavs():
    yield wav.file(wav.fmt(channels=2), wav.chunk(b"LIST", b"odd"), wav.data("h", 1, -2, 3, -4))
    yield wav.file(wav.extensible(wav.FLOAT, 32), wav.data("f", 0.5, -3))
    yield wav.file(wav.data("B", *range(12)), wav.fmt(bits=24))


def truetypes():
    turned = font.part(1, 3, 1, font.OFFSETS | font.MATRIX | font.SCALED_OFFSET, [0, 1, -1, 0])
    glyphs = [
        font.simple(font.box(0, 0, 9, 9), on_curve=False),
        font.simple(font.box(0, 0, 6, 6), font.box(2, 2, 4, 4)[::-1]),
        font.composite(font.part(0, flags=font.OFFSETS | font.SCALE, factors=[0.5]), turned),
    ]
    yield font.truetype(glyphs)
    maps = [(0, 3, font.format_4_list(65, [1, 0], 0)), (3, 10, font.format_12((66, 70, 2)))]
    yield font.truetype(glyphs, maps, long_loca=False)


def type1s():
    glyphs = {
        "A": "50 600 hsbw 1 2 hstem 100 vmoveto 0 callsubr endchar",
        ".notdef": "9 9 500 0 sbw 70000 hmoveto -70000 5 rmoveto 0 callsubr endchar",
    }
    for form in ("--pfb", "--pfa"):
        yield font.type1(glyphs, ["400 hlineto -200 500 rlineto -100 vlineto closepath return"], form)


FORMATS = {"png": pngs, "wav": wavs, "truetype": truetypes, "type1": type1s}

if __name__ == "__main__":
    for name, files in FORMATS.items():
        folder = pathlib.Path(sys.argv[1], name)
        folder.mkdir(parents=True, exist_ok=True)
        for index, data in enumerate(files()):
            (folder / str(index)).write_bytes(data)
