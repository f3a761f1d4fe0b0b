"""Layout and rendering of text, with a font of boxes in which a unit is a pixel at size 16."""

import unittest

from font_files import box, format_12, simple, truetype
from media_tool import render

SIZE = 16
LINE = 9  # ascent 6, descent 2, gap 1
# Glyph 0 is a dot, "A" a block on the baseline, and "B" sticks out to the left and above.
FONT = truetype([simple(box(1, 0, 2, 1)), simple(box(1, 0, 3, 2)), simple(box(-2, 0, 0, 7))])


def picture(image):
    alphas = "".join("#" if alpha else "." for alpha in image.rgba[3::4])
    return [alphas[start : start + image.width] for start in range(0, len(alphas), image.width)]


class Layout(unittest.TestCase):
    def test_lines_stand_on_their_baselines(self):
        empty = "." * 8
        expected = [empty] * 4 + [".##..##."] * 2 + [empty] * 8 + [".#......"] + [empty] * 3
        self.assertEqual(picture(render(FONT, "AA\r\n?", SIZE)), expected)
        self.assertEqual(render(FONT, "\n", SIZE)[:2], (1, 2 * LINE))

    def test_ink_that_sticks_out_moves_the_line(self):
        empty = "." * 7
        self.assertEqual(picture(render(FONT, "B", SIZE)), [empty] + [".##...."] * 7 + [empty] * 3)

    def test_metrics_round_up_and_are_never_negative(self):
        self.assertEqual(render(FONT, "\r", 18).height, 11)
        self.assertEqual(render(truetype([b""], metrics=(6, 2, -1)), "A", SIZE).height, 6)

    def test_utf8(self):
        codes = [(0x28, 1), (0xE9, 2), (0x20AC, 3), (0xFFFD, 4), (0x1F600, 5)]
        groups = format_12(*((code, code, glyph) for code, glyph in codes))
        font = truetype([b""] * 6, [(3, 10, groups)], advances=(0, 1, 10, 100, 1000, 10000))
        for text, width in [
            ("é€😀".encode(), 10110),
            (b"\xc3\x28", 1001),
            (b"\x80\xff\xe2\x82", 3000),
            (b"\xc0\xa8(", 2),
        ]:
            with self.subTest(text):
                self.assertEqual(render(font, text, SIZE).width, width)

    def test_placements_outlive_the_growth_of_the_cache(self):
        text = "".join(map(chr, range(0x100, 0x200)))
        self.assertEqual(render(FONT, text, SIZE), render(FONT, "?" * len(text), SIZE))


class Rendering(unittest.TestCase):
    def test_colour_is_clamped_and_alpha_follows_coverage(self):
        for alpha, strongest in [(100, 100), (4000000000, 255)]:
            rgba = render(FONT, "A", SIZE, (300, -1, 7, alpha)).rgba
            pixels = {tuple(rgba[i : i + 4]) for i in range(0, len(rgba), 4)}
            self.assertEqual(pixels, {(255, 0, 7, 0), (255, 0, 7, strongest)})

    def test_overlapping_glyphs_unite(self):
        half_pixel = truetype([simple(box(0, 0, 1, 2))], advances=(0,))
        self.assertEqual(max(render(half_pixel, "??", SIZE / 2).rgba[3::4]), 127 + 128 * 127 // 255)

    def test_resizing_draws_glyphs_anew(self):
        for new_size, same_as in [(32, 32), (-5, 1), ("nan", 1)]:
            self.assertEqual(render(FONT, "A", SIZE, resize=new_size), render(FONT, "A", same_as))

    def test_refuses(self):
        one_unit = truetype([b""], units=1, advances=(65535,))
        for name, font, text, size in [
            ("an empty text", FONT, "", SIZE),
            ("an infinite size", FONT, "A", "inf"),
            ("metrics beyond 32 bits", FONT, "A", 1e12),
            ("an image beyond 4 GiB", FONT, "A", 1e6),
            ("a pen beyond 32 bits", one_unit, "A" * 3000, SIZE),
            ("lines beyond 32 bits", FONT, "\n" * 5000, 1e6),
        ]:
            with self.subTest(name):
                self.assertIsNone(render(font, text, size))


if __name__ == "__main__":
    unittest.main()
