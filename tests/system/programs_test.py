"""Programs on the booted image: the API table, exceptions and the loader, on both kernels."""

import unittest

from tests.system.harness import Session, SystemTest, read_from_image, test_program

PROGRAMS = ["eskarnscript", "eskarnlua", "eskarnrosk"]


class Programs(SystemTest):
    def boot(self, arch, *more_files, **options):
        files = [test_program("api_check", arch), test_program("exceptions_check", arch), *more_files]
        return self.enterContext(Session(arch=arch, put=files, **options))

    def check_services(self, system):
        self.assertEqual(system.type("api_check", "services"),
                         ["RUN api_check", "ERROR: EKFS not ready", "RET C0DE"])
        self.assertEqual(system.type("half(5)"), ["2.500000"])
        self.assertIn("half expects one number", system.type("half()")[0])

        self.assertIn("all checks passed", system.type("/exceptions_check"))
        self.assertIn("binary EskarnScript function is missing its callback", system.type("half(5)")[0])
        self.assertEqual(system.type("api_check", "\x1b")[-1], "RET 0")

    def test_64_bit_kernel_with_much_memory(self):
        whole = test_program("api_check").read_bytes()
        system = self.boot("x86_64", self.file("cut", whole[:5000]), self.file("stub", whole[:20]),
                           self.file("narrow", test_program("api_check", "i386").read_bytes()), memory=6144)
        for name, message in [("cut", "Mach-O segment extends past end of file"),
                              ("stub", "invalid Mach-O header"),
                              ("narrow", "no x86_64 Mach-O binary found")]:
            self.assertEqual(system.type(name), [f"RUN {name}", f"ERROR: {message}"])
        self.check_services(system)
        self.assertRegex("\n".join(system.type("hardware('ram')")), r"RAM free +5\.[89] GB")
        self.assertEqual(system.type("api_check", "high file"), ["RUN api_check", "RET C0DE"])

        # With the EFI partition mounted, programs still come from the boot volume.
        system.type("device('mount', 2, 'FAT16')", "device('target', 2)")
        self.assertEqual(system.type("api_check", "\x1b"), ["RUN api_check", "RET 0"])
        self.assertEqual(system.type("kelmora"),
                         ["RUN kelmora", "ERROR: Mach-O entry point maps above application memory"])

    def test_32_bit_kernel_with_little_memory(self):
        disk = self.own_image()
        system = self.boot("i386", disk=disk, memory=256)
        self.check_services(system)
        for name in PROGRAMS:
            self.assertEqual(system.type(name), [f"RUN {name}", "ERROR: no i386 Mach-O binary found"])
        self.assertEqual(system.type("NEW", "> print(1.5 * 3)", "SAVE sum", "NEW", "LOAD sum", "RUN"),
                         ["OK", "SAVED sum", "OK", "LOADED sum", "4.500000"])
        system.power_off()
        self.assertEqual(read_from_image(disk, "sum"), b"print(1.5 * 3)")


if __name__ == "__main__":
    unittest.main()
