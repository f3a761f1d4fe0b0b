"""The Type 1 back end, on fonts assembled by t1asm."""

import unittest

from font_files import type1
from media_tool import Glyph, glyphs, render

# At this size 100 font units are one pixel.
SIZE = 10
SQUARE = "100 vmoveto 200 hlineto 200 vlineto -200 0 rlineto closepath"
DRAWN = Glyph(1, 3, 2, 2, 5, b"\xff" * 4)
BLANK = Glyph(0, 0, 0, 0, 5, b"")


def letter(body, subroutines=(), **options):
    found = glyphs(type1({"A": f"100 500 hsbw {body} endchar"}, subroutines, **options), SIZE, "A")
    return found and found[0]


def chain(depth, calls=1):
    """Subroutines that call one another down to one that draws."""
    return [f"{index + 1} callsubr " * calls + "return" for index in range(depth - 1)] + [f"{SQUARE} return"]


class Glyphs(unittest.TestCase):
    def test_both_file_forms_and_any_lead_in(self):
        self.assertEqual(letter(SQUARE), DRAWN)
        self.assertEqual(letter(SQUARE, form="--pfa"), DRAWN)
        self.assertEqual(letter(SQUARE, edit=lambda source: source.replace("/lenIV 4", "/lenIV 1")), DRAWN)

    def test_operators(self):
        for name, body, subroutines, expected in [
            ("hints", f"1 2 hstem 3 4 vstem {SQUARE}", [], DRAWN),
            ("long numbers", f"65536 hmoveto -65536 0 rmoveto {SQUARE}", [], DRAWN),
            ("sbw", f"300 -200 700 0 sbw {SQUARE}", [], DRAWN._replace(left=3, top=1, advance=7)),
            ("an end inside a subroutine", "0 callsubr 1 2 div", [f"{SQUARE} endchar"], DRAWN),
            ("16 levels", "0 callsubr", chain(16), DRAWN),
            ("17 levels", "0 callsubr", chain(17), BLANK),
            ("50^15 calls", "0 callsubr", chain(16, 50)[:-1] + ["return"], BLANK),
            ("a missing subroutine", f"{SQUARE} 0 callsubr", [], BLANK),
            ("operands passed to a subroutine", f"{SQUARE} 5 0 callsubr", ["hlineto return"], BLANK),
            ("a curve", f"{SQUARE} 1 2 3 4 5 6 rrcurveto", [], BLANK),
            ("no ink", "100 hlineto closepath", [], BLANK),
        ]:
            with self.subTest(name):
                self.assertEqual(letter(body, subroutines), expected)

    def test_characters_without_a_glyph(self):
        font = type1({".notdef": "0 300 hsbw endchar", "A": "0 500 hsbw endchar"})
        self.assertEqual([glyph.advance for glyph in glyphs(font, SIZE, "ABŁ")], [5, 3, 3])
        self.assertEqual(glyphs(type1({"A": "0 500 hsbw endchar"}), SIZE, "B")[0].advance, 0)


class Loading(unittest.TestCase):
    def test_the_font_box_gives_the_line_height(self):
        for font_box, height in [("0 -240 1 900", 11), ("0 50 1 860.5", 9), ("0 0", 10), ("0 0 1 1e300", None)]:
            with self.subTest(font_box):
                image = render(type1({"A": "0 500 hsbw endchar"}, font_box=font_box), "A", SIZE)
                self.assertEqual(image and image.height, height)

    def test_private_section(self):
        for name, old, new, expected in [
            ("the highest subroutine index", "dup 0 {", "dup 65535 {", DRAWN),
            ("an index beyond it", "dup 0 {", "dup 65536 {", None),
            ("an enormous index", "dup 0 {", "dup 2000000000 {", None),
            ("an index that is no integer", "/Subrs 1 array", "/Subrs dup 4295032832 1 RD x", DRAWN),
            ("data past the end", "/Subrs 1 array", "/Subrs dup 0 99999 RD x", None),
            ("no subroutines", "/Subrs", "/Other", None),
        ]:
            with self.subTest(name):
                self.assertEqual(letter(SQUARE, ["return"], edit=lambda source: source.replace(old, new)), expected)

    def test_refuses_a_file_without_its_private_section(self):
        font = type1({"A": "endchar"})
        for data in (font[: font.index(b"\x80\2") + 20], b"%!PS", b"%!PS currentfile eexec\n cleartomark 1234567890"):
            self.assertIsNone(glyphs(data, SIZE, "A"))


if __name__ == "__main__":
    unittest.main()
