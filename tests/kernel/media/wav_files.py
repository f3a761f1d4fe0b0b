"""Builds WAV files chunk by chunk."""

import struct

PCM, FLOAT, EXTENSIBLE = 1, 3, 0xFFFE


def chunk(name, data):
    return name + struct.pack("<I", len(data)) + data + bytes(len(data) % 2)


def fmt(tag=PCM, bits=16, channels=1, rate=8000, extension=b""):
    return chunk(b"fmt ", struct.pack("<HHI6xH", tag, channels, rate, bits) + extension)


def extensible(tag, bits, size=22):
    return fmt(EXTENSIBLE, bits, extension=struct.pack("<H6xH14x", size, tag))


def data(code, *samples):
    return chunk(b"data", struct.pack(f"<{len(samples)}{code}", *samples))


def file(*chunks):
    return b"RIFF\0\0\0\0WAVE" + b"".join(chunks)
