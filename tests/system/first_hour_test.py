"""The whole road: a script, a new partition, all three programs, a drawing, and all of it after a reboot."""

import unittest

from tests.system.harness import Session, SystemTest, run

FREE_ROOM = 196608  # the first sector behind the boot volume

AUTORUNS = {
    "eskarnscript": ("index.es", "print('script says ' + toString(6 * 7))", "script says 42"),
    "eskarnlua": ("index.lua", "print('lua says ' .. 6 * 7)", "lua says 42"),
    "eskarnrosk": ("index.rb", "puts('rosk says ' + to_s(6 * 7))", "rosk says 42"),
}

DRAWING = ["graphicsEnter()", "graphicsResize(160, 100)", "graphicsLine(255, 255, 0, 0, 10, 159, 10)"]


class FirstHour(SystemTest):
    def test_everything_is_still_there_after_a_reboot(self):
        disk = self.own_image()
        with Session(disk=disk) as system:
            system.type("NEW", *(f"> {line}" for line in DRAWING))
            self.assertEqual(system.type("SAVE draw.es"), ["SAVED draw.es"])
            system.type(f'device("create", 1, {FREE_ROOM}, 40000)', 'device("wipe", 4, "FAT16")',
                        'copy("draw.es", "Art/Yellow line.es", 3, 4)', 'device("target", 4)')
            for file, source, _ in AUTORUNS.values():
                self.assertEqual(system.type(f'write("{file}", "{source}")'), [f"SAVED {file}"])
            self.check_programs_and_drawing(system)

        self.assertIn(b"No problems found", run("/usr/sbin/sgdisk", "-v", disk))
        self.assertEqual(run("mtype", "-i", f"{disk}@@{FREE_ROOM * 512}", "::Art/Yellow line.es").decode(),
                         "\n".join(DRAWING))

        with Session(disk=disk) as system:
            self.assertEqual(system.type("LOAD draw.es"), ["LOADED draw.es"])
            system.type('device("mount", 4, "FAT16")', 'device("target", 4)')
            self.check_programs_and_drawing(system)

    def check_programs_and_drawing(self, system):
        """The programs come from the boot volume, and their autorun files from the new one."""
        for program, (_, _, greeting) in AUTORUNS.items():
            self.assertIn(greeting, system.type(program))
            self.assertEqual(system.type("exit")[-1], "RET 1")

        self.assertEqual(system.type("LOAD Art/Yellow line.es", "RUN"), ["LOADED Yellow line.es"])
        screen = system.screen()
        self.assertEqual([screen.pixel(640, y) for y in (79, 80, 87, 88)], [0, 0xFFFF00, 0xFFFF00, 0])


if __name__ == "__main__":
    unittest.main()
