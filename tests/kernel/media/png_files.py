"""Builds PNG files in every form, with control over each chunk."""

import random
import struct
import zlib

GRAY, RGB, PALETTE, GRAY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GRAY: 1, RGB: 3, PALETTE: 1, GRAY_ALPHA: 2, RGBA: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data=b""):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def header(width=1, height=1, depth=8, colour=GRAY, compression=0, filtering=0, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, compression, filtering, interlace))


def data(rows):
    return chunk(b"IDAT", zlib.compress(rows))


def file(*chunks):
    return SIGNATURE + b"".join(chunks) + chunk(b"IEND")


def _filtered(kind, row, above, unit):
    out = bytearray([kind])
    for i, byte in enumerate(row):
        a, b, c = (row[i - unit], above[i], above[i - unit]) if i >= unit else (0, above[i], 0)
        paeth = min((a, b, c), key=lambda neighbour: abs(a + b - c - neighbour))
        out.append((byte - (0, a, b, (a + b) // 2, paeth)[kind]) % 256)
    return out


def noise(width, height, depth, colour, interlace, *extra_chunks):
    """Random pixels whose rows take the five filters in turn.

    The two bytes of a 16-bit sample are equal, so that cutting it to 8 bits and rounding it agree.
    """
    pick = random.Random(width * height + colour)
    values = [0, 1, 2, 3, 100, 128, 254, 255]
    sample = lambda: bytes([pick.choice(values)]) * (depth // 8)
    pixels = [[b"".join(sample() for _ in range(CHANNELS[colour])) for _ in range(width)] for _ in range(height)]
    stream, count = b"", 0
    for x, y, x_step, y_step in ADAM7 if interlace else [(0, 0, 1, 1)]:
        rows = [b"".join(row[x::x_step]) for row in pixels[y::y_step] if x < width]
        for index, row in enumerate(rows):
            above = rows[index - 1] if index else bytes(len(row))
            stream += _filtered(count % 5, row, above, len(pixels[0][0]))
            count += 1
    return file(header(width, height, depth, colour, interlace=interlace), *extra_chunks, data(stream))
