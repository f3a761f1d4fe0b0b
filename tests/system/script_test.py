"""The kernel's script language on the machine: a compiled start-up script that draws, with a decay task."""

import unittest

from tests.system.harness import Session, SystemTest

DRAWING = b"""graphicsEnter()
graphicsResize(16, 10)  @@ squares of 80 pixels
graphicsFill(0, 0, 300)
decay function follow()
    for y = 2, 9
        pixel(0, 255, 0, x, y)
    end
end
x = 0
follow()
while x < 2
    x += 1
end
kill()
graphicsLine(255, 0, 0, -2000000000, 0, 2000000000, 0)
graphicsColorDepth(8)
pixel(255, 128, 64, 15, 1)
"""


class ScriptTest(SystemTest):
    def test_a_compiled_startup_script_draws(self):
        disk = self.own_image()
        with Session(disk=disk, put=[self.file("draw.es", DRAWING)]) as system:
            self.assertEqual(system.type("LOAD draw.es", "SAVEBC", "delete('/startup.es')"),
                             ["LOADED draw.es", "SAVED startup.esbc", "true"])
        with Session(disk=disk) as system:
            screen = system.screen()
            legend = {0x00002C: ".", 0xFF0000: "r", 0x00FF00: "g", 0xFF9255: "o"}
            rows = ["".join(legend.get(screen.pixel(80 * x + 40, 80 * y + 40), "?") for x in range(16))
                    for y in range(6)]
            self.assertEqual(rows, ["rrrrrrrrrrrrrrrr",
                                    "...............o",
                                    "g...............",
                                    ".g..............",
                                    "..g.............",
                                    "................"])
            self.assertEqual(system.type("LIST"), ["(empty)"])


if __name__ == "__main__":
    unittest.main()
