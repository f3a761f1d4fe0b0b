"""The TrueType back end and the rasterizer, against fontTools' reading of a real font and on made-up ones."""

import math
import pathlib
import unittest

from fontTools.pens.basePen import BasePen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

from font_files import INSTRUCTIONS, MATRIX, OFFSETS, SCALE, SCALED_OFFSET, SCALES
from font_files import box, composite, format_4, format_4_list, format_12, part, simple, truetype
from media_tool import Glyph, glyphs

DEJAVU_SANS = pathlib.Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
SQUARE = simple(box(0, 0, 4, 4))
BLANK = Glyph(0, 0, 0, 0, 4, b"")


class PlainRasterizer(BasePen):
    """Flattens what fontTools draws and tests each sample against every crossing of its row."""

    def __init__(self, glyf):
        super().__init__()
        self.glyf, self.contours = glyf, []

    def addComponent(self, name, transform):
        self.glyf[name].draw(TransformPen(self, transform), self.glyf)

    def _moveTo(self, point):
        self.contours.append([point])

    def _lineTo(self, point):
        self.contours[-1].append(point)

    def _qCurveToOne(self, control, end):
        middle = lambda a, b: ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        start = self.contours[-1][-1]
        if math.dist(control, middle(start, end)) <= 0.35:
            return self._lineTo(end)
        self._qCurveToOne(middle(start, control), middle(middle(start, control), middle(control, end)))
        self._qCurveToOne(middle(control, end), end)

    def glyph(self, advance):
        edges = [edge for contour in self.contours for edge in zip(contour, contour[1:] + contour[:1])]
        xs, ys = zip(*(start for start, _ in edges))
        left, top = math.floor(min(xs)) - 1, math.ceil(max(ys)) + 1
        width, height = math.ceil(max(xs)) + 1 - left, top - math.floor(min(ys)) + 1
        counts = [0] * (width * height)
        for row in range(4 * height):
            y = top - (row + 0.5) / 4
            crossings = [
                (ax + (bx - ax) * (y - ay) / (by - ay), 1 if ay < by else -1)
                for (ax, ay), (bx, by) in edges
                if min(ay, by) <= y < max(ay, by)
            ]
            for column in range(4 * width):
                winding = sum(turn for x, turn in crossings if x > left + (column + 0.5) / 4)
                counts[row // 4 * width + column // 4] += winding != 0
        return Glyph(left, top, width, height, advance, bytes(count * 255 // 16 for count in counts))


def last_glyph(*outlines, **options):
    """At the default size a font unit is one pixel."""
    size = options.pop("size", 16)
    return glyphs(truetype([b"", *outlines], **options), size, chr(ord("A") + len(outlines) - 1))[0]


class RealFont(unittest.TestCase):
    def test_outlines_and_advances_are_those_of_fonttools(self):
        text = "".join(map(chr, range(33, 127))) + "ÀéîõüÇñÅőǖḉ½ΩЖ€∮☺\U0001d538\U0001f600\U0010fffd"
        font = TTFont(DEJAVU_SANS)
        glyf, scale = font["glyf"], 32 / font["head"].unitsPerEm
        for character, glyph in zip(text, glyphs(DEJAVU_SANS.read_bytes(), 32, text), strict=True):
            with self.subTest(character):
                name = font.getBestCmap().get(ord(character), ".notdef")
                expected = PlainRasterizer(glyf)
                glyf[name].draw(TransformPen(expected, (scale, 0, 0, scale, 0, 0)), glyf)
                self.assertEqual(glyph, expected.glyph(font["hmtx"][name][0] * scale))


class Outlines(unittest.TestCase):
    def test_coverage(self):
        middle = lambda glyph: glyph.coverage[len(glyph.coverage) // 2]
        self.assertEqual(last_glyph(simple(box(0, 0, 1, 1))), (-1, 2, 3, 3, 4, bytes([0] * 4 + [255] + [0] * 4)))
        self.assertEqual(middle(last_glyph(simple(box(0, 0, 1, 2)), size=8, long_loca=False)), 127)
        self.assertEqual(middle(last_glyph(simple(box(0, 0, 3, 3), box(1, 1, 2, 2)))), 255)
        self.assertEqual(middle(last_glyph(simple(box(0, 0, 3, 3), box(1, 1, 2, 2)[::-1]))), 0)

    def test_control_points_alone_make_a_round_shape(self):
        glyph = last_glyph(simple(box(0, 0, 20, 20), on_curve=False))
        self.assertEqual(glyph[:4], (-1, 21, 22, 22))
        self.assertAlmostEqual(sum(glyph.coverage) / 255, 400 * 5 / 6, delta=6)

    def test_components_land_where_a_simple_glyph_would(self):
        for name, parts, contours in [
            ("scale", [part(1, 2, -3, OFFSETS | SCALE, [0.5])], [box(2, -3, 4, -1)]),
            ("two scales", [part(1, 0, 0, OFFSETS | SCALES, [-1, 1.5])], [box(-4, 0, 0, 6)]),
            ("slant", [part(1, 0, 0, OFFSETS | MATRIX, [1, 0.5, 0, 1])], [[(0, 0), (0, 4), (4, 6), (4, 2)]]),
            ("turned offset", [part(1, 8, 0, OFFSETS | MATRIX | SCALED_OFFSET, [0, 1, -1, 0])], [box(-4, 8, 0, 12)]),
            ("early hint flag", [part(1, flags=OFFSETS | INSTRUCTIONS), part(1)], [box(0, 0, 4, 4)]),
        ]:
            with self.subTest(name):
                self.assertEqual(last_glyph(SQUARE, composite(*parts)), last_glyph(simple(*contours)))

    def test_work_is_allowed_up_to_its_limits(self):
        chain = lambda depth: [SQUARE] + [composite(part(i + 1)) for i in range(depth)]
        zigzag = simple([(i % 2, i % 3) for i in range(4096)])
        for name, within, beyond in [
            ("depth", chain(12), chain(13)),
            ("components", *([SQUARE, composite(*[part(1)] * count)] for count in (4096, 4097))),
            ("segments", *([zigzag, composite(*[part(1)] * count)] for count in (64, 65))),
        ]:
            with self.subTest(name):
                self.assertNotEqual(last_glyph(*within), BLANK)
                self.assertEqual(last_glyph(*beyond), BLANK)

    def test_bad_glyphs_are_blank_but_keep_their_advance(self):
        tall_zigzag = simple([(i % 3, i % 2 * 30000) for i in range(60000)])
        for name, outlines in {
            "matched points": [SQUARE, composite(part(1, flags=0))],
            "its own component": [composite(part(1))],
            "50^11 components": [SQUARE] + [composite(*[part(i + 1)] * 50) for i in range(11)],
            "a contour that runs backwards": [simple(box(0, 0, 4, 4), [])],
            "billions of crossings": [tall_zigzag],
            "millions of coinciding points": [simple([(0, 0)] * 60000, box(0, 0, 1, 1)), composite(*[part(1)] * 4000)],
        }.items():
            with self.subTest(name):
                self.assertEqual(last_glyph(*outlines), BLANK)

    def test_a_glyph_too_large_to_draw_is_blank(self):
        for size in (1e6, 1e12, "inf"):
            self.assertEqual(last_glyph(SQUARE, size=size).coverage, b"")


class Tables(unittest.TestCase):
    def test_character_maps(self):
        segments = lambda glyph: format_4(ord("A"), ord("B"), glyph)
        groups = lambda glyph: format_12((1, 2, 0), (ord("A"), ord("B"), glyph), (500, 600, 0))
        for name, maps, expected in [
            ("listed glyphs", [(3, 1, format_4_list(ord("A"), [2, 0, 1], delta=1))], [3, 0, 2]),
            ("groups alone", [(0, 3, groups(1))], [1, 2, 0]),
            ("groups where segments give glyph 0", [(3, 1, segments(0)), (3, 10, groups(3))], [3, 1, 0]),
            ("the first of equals", [(0, 3, segments(1)), (0, 3, segments(2))], [1, 2, 0]),
            ("a later preferred encoding", [(0, 3, segments(1)), (3, 1, segments(2))], [2, 3, 0]),
            ("a glyph past the last", [(3, 1, segments(3))], [3, 0, 0]),
        ]:
            with self.subTest(name):
                font = truetype([b""] * 4, maps, advances=(0, 1, 2, 3))
                self.assertEqual([glyph.advance for glyph in glyphs(font, 16, "ABC")], expected)

    def test_missing_metrics_advance_by_one_em(self):
        self.assertEqual(last_glyph(SQUARE, hmtx=bytes(4)), BLANK._replace(advance=16))

    def test_refuses(self):
        good = truetype([SQUARE])
        for name, font in {
            "nothing": b"",
            "CFF outlines": b"OTTO" + good[4:],
            "a table past the end": good[:-1],
            "no hmtx": truetype([SQUARE], hmtx=None),
            "no units": truetype([SQUARE], units=0),
            "no glyphs": truetype([]),
            "a glyph outside its table": truetype([SQUARE], glyf=SQUARE[:-2]),
            "a map of another platform": truetype([SQUARE], [(1, 0, format_4(1, 2, 0))]),
            "a malformed map beside a good one": truetype([SQUARE], [(3, 1, format_4(1, 2, 0)), (0, 4, b"\0\x0c" * 8)]),
        }.items():
            with self.subTest(name):
                self.assertIsNone(glyphs(font, 16, "A"))


if __name__ == "__main__":
    unittest.main()
