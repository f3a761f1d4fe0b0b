"""The WAV decoder, on files from sox and on hand-made ones."""

import array
import math
import subprocess
import tempfile
import unittest

import media_tool
from wav_files import FLOAT, PCM, chunk, data, extensible, file, fmt


def decode(wav, target=0):
    """The sample rate, the channel count and the samples."""
    results = media_tool.run(wav, "wav", target)
    return results and (*results[0][0], list(array.array("h", results[0][1])))


def sox(*arguments):
    return subprocess.run(["sox", "-V1", "-D", *arguments], check=True, stdout=subprocess.PIPE).stdout


class Decoder(unittest.TestCase):
    def test_every_encoding_gives_the_samples_that_sox_reads(self):
        encodings = [("unsigned", 8), ("signed", 16), ("signed", 24), ("signed", 32), ("float", 32), ("float", 64)]
        for channels, (encoding, bits) in enumerate(encodings, 1):
            with self.subTest(encoding, bits=bits), tempfile.NamedTemporaryFile(suffix=".wav") as wav:
                tones = [word for channel in range(channels) for word in ("sine", str(300 + 70 * channel))]
                sox("-n", "-r11025", f"-c{channels}", f"-e{encoding}", f"-b{bits}", wav.name, "synth", "0.02", *tones)
                exact = array.array("d", sox(wav.name, "-tf64", "-"))
                expected = [int(v * 32768 - 0.5) if v < 0 else int(v * 32767 + 0.5) for v in exact]
                self.assertEqual(decode(wav.read()), (11025, channels, expected))

    def test_samples(self):
        for name, chunks, expected in [
            ("8 bits", [fmt(bits=8), data("B", 0x80, 0, 0xFF)], [0, -32768, 32511]),
            ("16 bits", [fmt(), data("h", -32768, 16384, 16385, 32767)], [-32768, 16384, 16384, 32766]),
            ("wild floats", [fmt(FLOAT, 32), data("f", 1.5, -2, math.nan, math.inf)], [32767, -32768, 0, 32767]),
            ("extensible float", [extensible(FLOAT, 64), data("d", -0.5)], [-16384]),
            ("data first, odd chunk between", [data("h", 5), chunk(b"LIST", b"abc"), fmt()], [5]),
            ("last format, first data", [fmt(bits=8), fmt(), data("h", 5), data("h", 6)], [5]),
            ("a partial frame", [fmt(channels=2), data("h", 1, 2, 3)], [1, 2]),
        ]:
            with self.subTest(name):
                self.assertEqual(decode(file(*chunks))[2], expected)

    def test_channel_mapping(self):
        three = file(fmt(channels=3), data("h", 10, 20, 60))
        for target, expected in [(1, [30]), (2, [10, 20]), (5, [10, 20, 60, 60, 60]), (65537, [10, 20, 60])]:
            with self.subTest(target=target):
                self.assertEqual(decode(three, target), (8000, len(expected), expected))
        self.assertEqual(decode(file(fmt(), data("h", 1, 2)), 2)[2], [1, 1, 2, 2])

    def test_refuses(self):
        sample = data("h", 1, 2)
        for name, wav in {
            "nothing": b"",
            "big-endian": file(fmt(), sample).replace(b"RIFF", b"RIFX"),
            "A-law": file(fmt(6, 8), sample),
            "12 bits": file(fmt(bits=12), sample),
            "16-bit float": file(fmt(FLOAT), sample),
            "extensible ADPCM": file(extensible(2, 16), sample),
            "a short extension": file(extensible(PCM, 16, size=21), sample),
            "a short format": file(chunk(b"fmt ", fmt()[8:-2]), sample),
            "no format": file(sample),
            "no channels": file(fmt(channels=0), sample),
            "no rate": file(fmt(rate=0), sample),
            "empty data before real data": file(fmt(), data("h"), sample),
            "less than a frame": file(fmt(channels=3), sample),
            "a streamed length": file(fmt(), b"data\xff\xff\xff\xff1234"),
        }.items():
            with self.subTest(name):
                self.assertIsNone(decode(wav))

    def test_refuses_more_samples_than_a_record_or_the_heap_can_hold(self):
        for frames in (40000, 30000):
            self.assertIsNone(decode(file(fmt(bits=8), chunk(b"data", bytes(frames))), 65535))


if __name__ == "__main__":
    unittest.main()
