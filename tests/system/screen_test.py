"""The real keyboard and the real framebuffer."""

import unittest
from math import ceil

from tests.system.harness import Screen, Session, SystemTest, test_program

BLACK, BLUE, MAGENTA, YELLOW, CYAN = 0x000000, 0x0000AA, 0xAA00AA, 0xFFFF55, 0x55FFFF
PRINTABLE = "".join(map(chr, range(32, 127)))

# The graphics console is a 640 x 480 surface, scaled to the height of the 1280 x 800 screen and centred.
SCALED_WIDTH, BORDER = 1066, 107


def surface_of(screen):
    return Screen(640, 480,
                  lambda x, y: screen.pixel(BORDER + ceil(x * SCALED_WIDTH / 640), ceil(y * 800 / 480)))


class KeyboardAndScreen(SystemTest):
    def test_one_sitting(self):
        self.system = self.enterContext(Session(put=[test_program("api_check")], memory=256))
        first_screen = self.system.screen()
        self.font = self.learn_font_from_program_console()
        self.check_splash(first_screen)
        self.check_editing_keys()
        self.check_themes_and_graphics_console()
        self.check_canvas()

    def press(self, chords):
        for chord in chords.split():
            self.system.press(chord)

    def learn_font_from_program_console(self):
        self.system.type("api_check")
        self.system.send(b"console\n")
        self.system.wait_for_log("press keys")
        screen = self.system.screen()
        font = {screen.glyph(0, column, YELLOW): character for column, character in enumerate(PRINTABLE)}
        self.assertEqual(screen.text(font, YELLOW), [PRINTABLE.strip(), "second row"])  # so no two look alike
        self.assertEqual(screen.pixel(1279, 799), BLUE)

        self.press("a shift-2 slash spc tab backspace ret up delete f1 esc")
        self.system.wait_for_prompt()
        self.assertEqual(self.system.log[-2:],
                         ["keys 1E61 340 352F 3920 F09 E08 1C0D 4800 5300 3B00 11B", "RET C0DE"])
        return font

    def check_splash(self, screen):
        self.assertEqual((screen.width, screen.height, screen.pixel(0, 0)), (1280, 800, MAGENTA))
        lines = screen.text(self.font, BLACK)
        self.assertEqual(lines[:3], ["Kelmora OS v0.8 Beta", "EskarnScript v0.4 (Beta)", "by Tavik"])
        self.assertRegex(lines[3], r"^6\d MB disk free   1\d\d MB free / 1\d\d MB init / 25\d MB detected$")
        self.assertEqual(lines[-3:], self.system.log[:2] + ["@"])

    def check_editing_keys(self):
        self.press("x y esc 6 shift-8 8 backspace left 7")
        self.system.wait_for_prompt()
        self.assertEqual(self.system.screen().text(self.font, BLACK)[-1], "@ 6*7")
        self.press("ret")
        self.system.wait_for_prompt()
        self.assertEqual(self.system.log[-2:], ["@ 6*7", "42"])

    def check_themes_and_graphics_console(self):
        self.system.type("api_check", "night")
        screen = self.system.screen()
        self.assertEqual((screen.pixel(0, 0), screen.text(self.font, CYAN)[-2:]), (BLUE, ["RET C0DE", "@"]))

        self.system.type("api_check", "graphics")
        screen = self.system.screen()
        self.assertEqual([screen.pixel(x, 0) for x in (BORDER - 1, BORDER)], [BLACK, 0x102030])
        self.assertEqual(surface_of(screen).text(self.font, 0xF0E0D0)[-3:-1],
                         ["action? graphics", "RET C0DE"])

        self.system.type("api_check", "text")
        self.assertEqual(self.system.screen().pixel(0, 0), MAGENTA)

    def check_canvas(self):
        self.system.type("NEW", "> graphicsEnter()", "> graphicsResize(320, 200)", "> graphicsFill(0, 64, 0)",
                         "> pixel(255, 128, 1, 10, 20)", "> graphicsWait(1000000)")
        self.system.send(b"RUN\n")
        self.system.wait_for_log("@ RUN")
        screen = self.system.screen()
        self.assertEqual([screen.pixel(x, y) for x, y in [(39, 80), (40, 80), (43, 83), (44, 83), (43, 84)]],
                         [0x004000, 0xFF8001, 0xFF8001, 0x004000, 0x004000])


if __name__ == "__main__":
    unittest.main()
