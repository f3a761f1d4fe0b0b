"""Decoding a photograph-like PNG of 4 megapixels, beside Pillow. The argument is the path of png_timer."""

import io
import subprocess
import sys

from PIL import Image, ImageChops

from bench.measure import report, seconds

SIZE = (2448, 1634)
TARGET = 1.5


def photograph():
    """Smooth shapes under a sensor's grain."""

    def channel():
        shapes = Image.effect_noise((60, 40), 60).resize(SIZE, Image.BICUBIC)
        return ImageChops.add(shapes, Image.effect_noise(SIZE, 3), offset=-128)

    file = io.BytesIO()
    Image.merge("RGB", [channel() for _ in "rgb"]).save(file, "PNG")
    return file.getvalue()


png = photograph()
ours = float(subprocess.run([sys.argv[1]], input=png, stdout=subprocess.PIPE, check=True).stdout)
pillow = seconds(lambda: Image.open(io.BytesIO(png)).load())
report("4-megapixel PNG", ours, "Pillow", pillow, TARGET)
