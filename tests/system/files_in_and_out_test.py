"""The guides' files in and out, as written: what is put into the user's own disk while the machine is off runs
as they say, and a file saved on the machine comes out."""

import shutil
import subprocess
import unittest

from tests.system.harness import Session, SystemTest, code_blocks, guide_section
from tools.vm import BUILD, IMAGE, ROOT

GAME, LUA_GAME = "game on", "lua game on"  # what each prints


class FilesInAndOut(SystemTest):
    def setUp(self):
        """A checkout after make run: the build, and the user's own disk."""
        super().setUp()
        (self.folder / "build").symlink_to(BUILD)
        (self.folder / "disk").mkdir()
        self.disk = shutil.copyfile(IMAGE, self.folder / "disk/kelmora.img")
        self.file("game.es", f'print("{GAME}")\n'.encode())
        self.file("game.lua", f'print("{LUA_GAME}")\n'.encode())

    def run_commands(self, lines):
        for line in lines:
            with self.subTest(line):
                result = subprocess.run(line, shell=True, cwd=self.folder, capture_output=True, text=True)
                self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_the_readme(self):
        readme = ROOT / "README.md"
        first_steps = code_blocks(guide_section(readme, "The first five minutes"), "transcript")[0]
        with Session(disk=self.disk) as system:
            system.type(*(line.removeprefix("@ ") for line in first_steps if line.startswith("@ ")))

        section = guide_section(readme, "Files in and out")
        [commands] = code_blocks(section)
        self.run_commands(commands)
        self.assertEqual((self.folder / "squares.es").read_text(),
                         "\n".join(line.removeprefix("@ > ") for line in first_steps if line.startswith("@ > ")))

        for way_to_run in ['`runFile("game.es")`', "`eskarnlua`"]:
            self.assertIn(way_to_run, section)
        with Session(disk=self.disk) as system:
            self.assertEqual(system.type('runFile("game.es")'), [GAME])
            self.assertIn(LUA_GAME, system.type("eskarnlua"))

    def test_the_shell_guide_puts_what_it_runs(self):
        section = guide_section(ROOT / "docs/shell.md", "From the outside")
        self.run_commands([line for line in code_blocks(section)[0] if " put " in line])
        with Session(disk=self.disk) as system:
            self.assertEqual(system.type('runFile("game.es")'), [GAME])


if __name__ == "__main__":
    unittest.main()
