"""Partitioning, formatting and copying on the booted image, and finding the files again afterwards."""

import contextlib
import random
import re
import struct
import subprocess
import unittest

from tests.system.harness import (BOOT_VOLUME_OFFSET, Session, SystemTest, code_blocks, guide_section,
                                  read_from_image, run)
from tools.vm import IMAGE, IMAGE_TOOL, ROOT

PHOTO = random.Random(1).randbytes(1_500_001)  # more than one transfer through the firmware
SECTOR = 512
EFI_PARTITION_OFFSET = 1 << 20  # where the image tool puts its FAT16 volume


def quietly(*calls):
    return [f"ok = {call}" for call in calls]


def answers(log):
    """Each line typed at the shell's prompt, with what it printed."""
    typed = []
    for line in log:
        if line.startswith("@ "):
            typed.append((line[2:], []))
        elif typed:
            typed[-1][1].append(line)
    return typed


def typed_and_replies(blocks):
    """The lines that a guide's transcript blocks type at the shell, and the replies that it shows for them."""
    typed = []
    for line in (line for block in blocks for line in block):
        if line.startswith("@ "):
            typed.append((line[2:], []))
        else:
            typed[-1][1].append(line)
    return typed


class SecondDisk(SystemTest):
    def test_the_storage_guide_attaches_a_blank_disk_and_copies_onto_it(self):
        """Both blocks of the guide's section as written: the commands, and the lines typed at the machine. A
        32-bit PC lists the second disk at once, and the same lines serve."""
        commands, lines = code_blocks(guide_section(ROOT / "docs/storage.md", "A second disk"))
        (self.folder / "tools").symlink_to(ROOT / "tools")
        *preparations, console = commands
        for arch in "x86_64", "i386":
            with self.subTest(arch):
                for command in preparations:
                    subprocess.run(command, shell=True, cwd=self.folder, check=True)
                done = subprocess.run(f"{console} --arch {arch}", shell=True, cwd=self.folder,
                                      input="".join(f"{line}\n" for line in lines), capture_output=True,
                                      text=True, encoding="latin-1")
                self.assertEqual((done.returncode, done.stderr), (0, ""))

                typed = answers(done.stdout.splitlines())
                self.assertEqual([line for line, _ in typed], lines)
                for line, printed in typed:
                    self.assertFalse([text for text in printed if "error" in text.lower()], line)
                said = {line.partition("@@")[0].strip(): printed for line, printed in typed}
                self.assertIn("       4: drive $81 whole disk unknown WHOLE DISK 16 MB", said['device("list")'])
                self.assertEqual(said['device("wipe", volume, "FAT16")'], ["WIPE 5 FAT16"])
                startup = read_from_image(IMAGE, "startup.es")
                self.assertEqual(said["dir()"], [f"startup.es ({len(startup)} bytes)"])
                self.assertEqual(run("mtype", "-i", f"{self.folder / 'second.img'}@@1M", "::startup.es"), startup)
                (self.folder / "second.img").unlink()

    def test_the_storage_guides_ram_disk_touches_no_other_disk(self):
        """The section's lines as written, with a disk of another system attached: on a 32-bit PC that disk is
        listed before the RAM disk, and the ids that the guide's steps go on with are the RAM disk's still."""
        blocks = code_blocks(guide_section(ROOT / "docs/storage.md", "A RAM disk, step by step"), "transcript")
        steps = typed_and_replies(blocks)
        letter = b"Dear neighbour,\r\nthe ladder is back in your shed.\r\n"
        for arch, disk_id in ("x86_64", 4), ("i386", 5):
            with self.subTest(arch):
                theirs = self.blank_disk(16, "theirs.img")
                run("/usr/sbin/mkfs.fat", "-F", "16", theirs)
                run("mcopy", "-i", theirs, self.file("letter.txt", letter), "::letter.txt")
                before = theirs.read_bytes()
                with Session(second_disk=theirs, arch=arch) as system:
                    replies = [system.type(line) for line, _ in steps]
                    listing = system.type('device("list")')

                self.assertTrue(theirs.read_bytes() == before)
                self.assertEqual(run("mtype", "-i", theirs, "::letter.txt"), letter)
                shift = {str(id): str(id + disk_id - 4) for id in (4, 5)}  # the guide's ids, as listed here
                for (line, shown), reply in zip(steps, replies):
                    self.assertEqual(reply, [re.sub(r"\b[45]\b", lambda id: shift[id[0]], text) for text in shown],
                                     line)
                self.assertEqual(listing[3:], [
                    *(["   U   4: drive $81 whole disk FAT16 WHOLE DISK 16 MB"] if arch == "i386" else []),
                    f"       {disk_id}: drive $70 whole disk GPT table GPT DEVICE 4 MB",
                    f"   MW  {disk_id + 1}: drive $70 GPT partition 1 FAT12 Partition 1 2 MB"])

    def test_files_travel_between_disks_and_survive_a_reboot(self):
        second = self.blank_disk(48)
        with Session(put=[self.file("photo", PHOTO)], second_disk=second) as system:
            self.assertEqual(
                system.type(*quietly(
                    'device("unmount", 3)', 'device("create", -1, 0, 8192)',
                    'device("table", 4, "GPT")', 'device("create", 4, 2048, 80000)', 'device("create", 4, 90000, 5000)',
                    'device("table", 7, "MBR")', 'device("create", 7, 64, 8000)',
                    'device("wipe", 5, "FAT32")', 'device("wipe", 6, "EKFS32")', 'device("wipe", 8, "FAT16")',
                    'device("mount", 3, "EKFS64")',
                    'copy("photo", "in memory", 3, 8)', 'copy("in memory", "Pictures/A day out.raw", 8, 5)',
                    'copy("Pictures/A day out.raw", "backup", 5, 6)', 'device("move", 6, 88000)')),
                ["UNMOUNT 3", "CREATE -1 0 8192", "TABLE 4 GPT", "CREATE 4 2048 80000", "CREATE 4 90000 5000",
                 "TABLE 7 MBR", "CREATE 7 64 8000", "WIPE 5 FAT32", "WIPE 6 EKFS32", "WIPE 8 FAT16", "MOUNT 3 EKFS64",
                 "MOVE 6 88000"])

        self.assertIn(b"No problems found", run("/usr/sbin/sgdisk", "-v", second))
        self.assertTrue(run("mcopy", "-i", f"{second}@@1M", "::Pictures/A day out.raw", "-") == PHOTO)

        disk = self.own_image()
        with Session(disk=disk, second_disk=second) as system:
            self.assertEqual(
                system.type(*quietly(
                    'device("unmount", 3)', 'device("list")', 'device("mount", 3, "EKFS64")',
                    'device("mount", 5, "FAT32")', 'device("mount", 6, "EKFS32")', 'copy("backup", "restored", 6, 3)',
                    'device("target", 5)', "dir()"))[4:],
                ["       4: drive $81 whole disk GPT table GPT DEVICE 48 MB",
                 "   U   5: drive $81 GPT partition 1 FAT32 Partition 1 39 MB",
                 "   U   6: drive $81 GPT partition 2 EKFS32 Partition 2 2 MB",
                 "MOUNT 3 EKFS64", "MOUNT 5 FAT32", "MOUNT 6 EKFS32", "TARGET 5",
                 "Pictures/ <dir>", "Pictures/A day out.raw (1500001 bytes)"])
        self.assertTrue(read_from_image(disk, "restored") == PHOTO)

    def test_an_ebpt_table_keeps_its_new_name(self):
        table = struct.pack("<4sHH24x4I", b"EBPT", 1, 1, 1, 66, 0, 0)
        second = self.file("ebpt.img", (bytes(65 * 512) + table).ljust(1 << 20, b"\0"))
        with Session(second_disk=second) as system:
            output = system.type(*quietly('device("unmount", 3)', 'device("list")',
                                          r'device("rename", 5, "a\\tb\\X41")', 'device("list")'))
        self.assertIn(r"RENAME 5 a\x09bA", output)
        self.assertEqual(output[-1], r"   U   5: drive $81 EBPT partition 1 unknown a\x09bA 991 KB")
        self.assertEqual(second.read_bytes()[65 * 512 + 48:][:12], b"a\tbA".ljust(12, b"\0"))


    def test_disks_prepared_alike_on_two_boots_get_identifiers_of_their_own(self):
        """Systems that mount by UUID or PARTUUID, or know disks by their MBR signature, must not take one for
        the other, though the user typed the same lines on both boots."""
        for table in "GPT", "MBR":
            seen = []
            for boot in "first", "second":
                second = self.blank_disk(64, f"{table} {boot}.img")
                with Session(second_disk=second) as system:
                    self.assertEqual(system.type(*quietly('device("unmount", 3)', 'device("list")',
                                                          f'device("table", 4, "{table}")',
                                                          'device("create", 4, 2048, 30000)',
                                                          'device("wipe", 5, "FAT16")'))[-3:],
                                     [f"TABLE 4 {table}", "CREATE 4 2048 30000", "WIPE 5 FAT16"])
                seen.append(identifiers(second, table))
            for name in seen[0]:
                self.assertNotEqual(seen[0][name], seen[1][name], f"{table} {name}")


def identifiers(disk, table):
    """What other systems tell a disk, its first partition and the volume in it by, when it starts at 1 MiB."""
    found = {"disk": run("/usr/sbin/sfdisk", "--disk-id", disk),
             "volume": run("/usr/sbin/blkid", "-p", "-o", "value", "-s", "UUID", "--offset", str(1 << 20), disk)}
    if table == "GPT":
        found["partition"] = run("/usr/sbin/sfdisk", "--part-uuid", disk, "1")
    return found


def move_gpt_entry(image, array_lba, slot, sectors):
    """Moves where an entry of a GPT's entry array starts, and leaves every checksum as it was."""
    with open(image, "r+b") as disk:
        disk.seek(array_lba * SECTOR + slot * 128 + 32)
        first = struct.unpack("<Q", disk.read(8))[0]
        disk.seek(-8, 1)
        disk.write(struct.pack("<Q", first + sectors))


class DamagedTable(SystemTest):
    # The firmware mends a GPT whose first copy fails its checksums from a sound backup when it meets the disk,
    # so on the machine the damage has to be in both copies to reach the system.
    def test_a_gpt_whose_copies_both_fail_their_checksums_is_left_alone(self):
        second = self.blank_disk(16)
        run("/usr/sbin/sgdisk", "-n", "1:2048:+1000", "-n", "2:4096:+1000", "-n", "3:8192:+8192", second)
        run("/usr/sbin/mkfs.fat", "-F", "16", "-s", "1", "--offset", "8192", second, "4096")
        run("mcopy", "-i", f"{second}@@4M", self.file("kept.txt", b"kept"), "::kept.txt")
        for array_lba in (2, (16 << 11) - 33):
            move_gpt_entry(second, array_lba, 2, 8)
        before = second.read_bytes()

        with Session(second_disk=second) as system:
            self.assertEqual(system.type(*quietly('device("unmount", 3)'), 'device("list")')[-3:],
                             ["   U   5: drive $81 GPT partition 1 damaged Partition 1 500 KB",
                              "   U   6: drive $81 GPT partition 2 damaged Partition 2 500 KB",
                              "   U   7: drive $81 GPT partition 3 damaged Partition 3 3 MB"])
            for action in ('device("wipe", 7, "FAT16")', 'device("mount", 7, "FAT16")',
                           'device("create", 4, 16384, 100)', 'device("defragment", 4)'):
                self.assertTrue(system.type(f"ok = {action}")[0].endswith(" failed"), action)

        self.assertTrue(second.read_bytes() == before)
        self.assertEqual(run("mcopy", "-i", f"{second}@@4M", "::kept.txt", "-"), b"kept")


def loop_the_directory(image):
    """Links the first cluster of the boot volume's directory to itself and lets the directory claim four."""
    with open(image, "r+b") as disk:
        disk.seek(BOOT_VOLUME_OFFSET)
        superblock = disk.read(SECTOR)
        sectors_per_cluster, table_start = struct.unpack_from("<II", superblock, 16)
        first_cluster = struct.unpack_from("<I", superblock, 36)[0]
        directory_bytes = 4 * sectors_per_cluster * SECTOR
        disk.seek(BOOT_VOLUME_OFFSET + 40)
        disk.write(struct.pack("<II", directory_bytes, directory_bytes // 256))
        disk.seek(BOOT_VOLUME_OFFSET + table_start * SECTOR + 4 * first_cluster)
        disk.write(struct.pack("<I", first_cluster))


def loop_the_file(image, name):
    """Links the second cluster of a file on the image tool's volume back to its first."""
    with open(image, "r+b") as disk:
        disk.seek(BOOT_VOLUME_OFFSET)
        superblock = disk.read(SECTOR)
        sectors_per_cluster, table_start, _, data_start = struct.unpack_from("<IIII", superblock, 16)
        directory_cluster, directory_bytes = struct.unpack_from("<II", superblock, 36)
        disk.seek(BOOT_VOLUME_OFFSET + (data_start + (directory_cluster - 2) * sectors_per_cluster) * SECTOR)
        directory = disk.read(directory_bytes)
        slot = next(slot for slot in range(0, len(directory), 256)
                    if directory[slot:slot + 240].rstrip(b"\0") == name.encode())
        first = struct.unpack_from("<I", directory, slot + 240)[0]
        link_of = lambda cluster: BOOT_VOLUME_OFFSET + table_start * SECTOR + 4 * cluster
        disk.seek(link_of(first))
        second = struct.unpack("<I", disk.read(4))[0]
        disk.seek(link_of(second))
        disk.write(struct.pack("<I", first))


class DamagedVolume(SystemTest):
    def test_a_directory_that_runs_back_into_itself_loses_no_file(self):
        notes = {"a.txt": "first note", "b.txt": "second note"}
        second = self.folder / "second.img"
        run(IMAGE_TOOL, "create", second, "--", *(f"{name}={self.file(name, text.encode())}"
                                                   for name, text in notes.items()))
        disk = self.own_image()
        for image in (disk, second):
            loop_the_directory(image)

        refused = ["EskarnScript error: write failed", "  at line 1 near 'write'"]
        with Session(disk=disk, second_disk=second) as system:
            self.assertEqual(system.type('write("new", "text")')[:2], refused)
            self.assertEqual(system.type("eskarnlua", "exit")[-1], "RET 1")
            system.type('ok = device("unmount", 3)', 'device("list")', 'ok = device("mount", 6, "EKFS64")')
            damaged = "volume 6 is damaged: mounted read-only"
            self.assertEqual(system.type('ok = device("target", 6)'), [damaged, "TARGET 6"])
            for _ in range(4):
                self.assertEqual(system.type('write("c.txt", "would share the directory")')[:2], refused)
            self.assertEqual(system.type('ok = device("target", 6)', "dir()"),
                             [damaged, "TARGET 6", "a.txt (10 bytes)", "b.txt (11 bytes)"])
            self.assertEqual(system.type('print(read("b.txt"))'), ["second note"])

        for name, text in notes.items():
            self.assertEqual(read_from_image(second, name), text.encode())
        self.assertEqual(read_from_image(disk, "startup.es"), read_from_image(IMAGE, "startup.es"))
        self.assertIn("volume 3 is damaged: mounted read-only", system.log)

    def test_a_file_whose_chain_runs_back_into_itself_cannot_be_read(self):
        second = self.folder / "second.img"
        run(IMAGE_TOOL, "create", second, "--", f"a.txt={self.file('a.txt', PHOTO[:10_000])}",
            f"b.txt={self.file('b.txt', b'second note')}")
        loop_the_file(second, "a.txt")

        with Session(second_disk=second) as system:
            system.type('ok = device("unmount", 3)', 'ok = device("list")', 'ok = device("mount", 6, "EKFS64")')
            self.assertEqual(system.type('ok = device("target", 6)'),
                             ["volume 6 is damaged: mounted read-only; unreadable: a.txt", "TARGET 6"])
            self.assertEqual(system.type('device("list")')[-1],
                             "   MRT 6: drive $81 GPT partition 2 EKFS64 Kelmora 64 MB")
            self.assertEqual(system.type('print(read("a.txt"))')[0], "EskarnScript error: file not found")
            self.assertEqual(system.type('print(read("b.txt"))'), ["second note"])
            self.assertEqual(system.type('write("c.txt", "text")')[0], "EskarnScript error: write failed")
            system.type("eskarnlua")
            self.assertEqual(system.type('print(io.open("a.txt"))', "exit"),
                             ["nil\tfailed to open file: a.txt", "RET 1"])


def fat_root_record(disk, name):
    """Where the record of a short name lies among the first records of the FAT root."""
    disk.seek(EFI_PARTITION_OFFSET)
    boot_sector = disk.read(SECTOR)
    reserved, tables = struct.unpack_from("<HB", boot_sector, 14)
    table_sectors = struct.unpack_from("<H", boot_sector, 22)[0]
    root = EFI_PARTITION_OFFSET + (reserved + tables * table_sectors) * SECTOR
    disk.seek(root)
    return root + disk.read(16 * 32).index(name)


def misread_both_volumes(image):
    """Halves the EKFS64 volume's cluster size, and turns a file's record in the FAT root into a "." record."""
    with open(image, "r+b") as disk:
        disk.seek(BOOT_VOLUME_OFFSET + 16)
        disk.write(struct.pack("<I", 4))
        disk.seek(fat_root_record(disk, b"GONE    TXT"))
        disk.write(b".          ")


def misplace_a_folder_and_the_directory(image):
    """Gives the FAT root's record of the folder "d" cluster 0, the root's, and names the cluster before the
    EKFS64 directory, the first file's, as the directory's."""
    with open(image, "r+b") as disk:
        record = fat_root_record(disk, b"D          ")
        for cluster_half in (20, 26):
            disk.seek(record + cluster_half)
            disk.write(bytes(2))
        disk.seek(BOOT_VOLUME_OFFSET + 36)
        directory = struct.unpack("<I", disk.read(4))[0]
        disk.seek(BOOT_VOLUME_OFFSET + 36)
        disk.write(struct.pack("<I", directory - 1))


LONG_NAME_UNIT_OFFSETS = (1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30)


def fat16_folder(disk, name=None):
    """Where the records of a whole-disk FAT16 volume's root lie, or those of the root's folder `name`."""
    reserved, tables, root_entries = struct.unpack_from("<HBH", disk, 14)
    sectors_per_cluster, table_sectors = disk[13], struct.unpack_from("<H", disk, 22)[0]
    root = (reserved + tables * table_sectors) * SECTOR
    if name is None:
        return root
    record = root + disk[root:root + root_entries * 32].index(name)
    cluster = struct.unpack_from("<H", disk, record + 26)[0]
    return root + root_entries * 32 + (cluster - 2) * sectors_per_cluster * SECTOR


def short_records(disk, folder):
    """The 8.3 names of a folder's records in the order that they lie, the label's too."""
    names = []
    for record in range(folder, len(disk), 32):
        if disk[record] == 0:
            return names
        if disk[record] != 0xE5 and disk[record + 11] != 0x0F:
            names.append(disk[record:record + 11].decode())


class TheirFatVolume(SystemTest):
    def test_a_rewrite_keeps_their_order_and_gives_each_name_one_file(self):
        """A system disk of theirs: the loader stays the root's first record and the label stays where it lay. A
        stand-in that an earlier release kept beside a sibling whose long name gives it is numbered anew."""
        second = self.blank_disk(16)
        run("/usr/sbin/mkfs.fat", "-F", "16", second)
        run("mcopy", "-i", second, self.file("LOADER.SYS", b"loader"), "::")
        run("mattrib", "-i", second, "+s", "+h", "+r", "::LOADER.SYS")
        run("mcopy", "-i", second, self.file("CORE.SYS", b"core"), self.file("SHELL.COM", b"shell"), "::")
        run("mlabel", "-i", second, "::SYSTEMDISK")
        run("mmd", "-i", second, "::Notes")
        run("mcopy", "-i", second, self.file("averylongname.txt", b"long"), self.file("Averyl~2.txt", b"plain"),
            "::Notes")
        # As that release left it: the long name of the stand-in AVERYL~2.TXT is AVERYL~1.TXT.
        disk = bytearray(second.read_bytes())
        notes = fat16_folder(disk, b"NOTES      ")
        piece = notes + disk[notes:notes + SECTOR].index(b"AVERYL~2TXT") - 32
        for offset, letter in zip(LONG_NAME_UNIT_OFFSETS, "AVERYL~1.TXT"):
            struct.pack_into("<H", disk, piece + offset, ord(letter))
        second.write_bytes(disk)

        with Session(second_disk=second) as system:
            output = system.type(*quietly('device("unmount", 3)', 'device("list")', 'device("mount", 4, "FAT16")',
                                          'device("target", 4)', 'write("new.txt", "new")', 'delete("core.sys")'))
        self.assertEqual(output[-2:], ["MOUNT 4 FAT16", "TARGET 4"])

        disk = second.read_bytes()
        self.assertEqual(short_records(disk, fat16_folder(disk)),
                         ["LOADER  SYS", "SHELL   COM", "SYSTEMDISK ", "NOTES      ", "NEW     TXT"])
        listed = run("mdir", "-a", "-i", second, "::").decode().splitlines()
        self.assertEqual([line.split()[0].upper() for line in listed if line[:1].strip() and " " in line[8:9]],
                         ["LOADER", "SHELL", "NOTES", "NEW"])
        for name, content in (("AVERYL~1.TXT", b"plain"), ("AVERYL~2.TXT", b"plain"),
                              ("averylongname.txt", b"long"), ("AVERYL~3.TXT", b"long")):
            self.assertEqual(run("mtype", "-i", second, f"::Notes/{name}"), content, name)
        self.assertEqual(run("/usr/sbin/fsck.fat", "-n", second).decode().splitlines()[1:],
                         [f"{second}: 7 files, 6/8167 clusters"])


def ekfs64_slot(disk, name):
    """Where the directory slot of `name` lies on the image tool's EKFS64 volume."""
    disk.seek(BOOT_VOLUME_OFFSET)
    superblock = disk.read(SECTOR)
    sectors_per_cluster, _, _, data_start = struct.unpack_from("<IIII", superblock, 16)
    directory_cluster, directory_bytes = struct.unpack_from("<II", superblock, 36)
    directory = BOOT_VOLUME_OFFSET + (data_start + (directory_cluster - 2) * sectors_per_cluster) * SECTOR
    disk.seek(directory)
    slots = disk.read(directory_bytes)
    return directory + next(slot for slot in range(0, len(slots), 256)
                            if slots[slot:slot + 240].rstrip(b"\0") == name.encode())


def hide_a_record_in_both_volumes(image):
    """Ends the FAT root early at the record of b.txt, which hides c.txt, and takes the first byte of y.txt's
    name in the EKFS64 directory."""
    with open(image, "r+b") as disk:
        for record in fat_root_record(disk, b"B       TXT"), ekfs64_slot(disk, "y.txt"):
            disk.seek(record)
            disk.write(b"\0")


def misplace_the_only_folder(image):
    """Gives the FAT root's record of the folder "d" a free cluster."""
    with open(image, "r+b") as disk:
        record = fat_root_record(disk, b"D          ")
        disk.seek(record + 26)
        cluster = struct.unpack("<H", disk.read(2))[0]
        disk.seek(record + 26)
        disk.write(struct.pack("<H", cluster + 500))


class MisreadVolume(SystemTest):
    REFUSED = ["EskarnScript error: write failed", "  at line 1 near 'write'"]

    @contextlib.contextmanager
    def both_volumes_mounted(self, image):
        """A machine with the FAT16 and EKFS64 volumes of `image` mounted; the image must come back unchanged."""
        before = image.read_bytes()
        with Session(second_disk=image) as system:
            system.type('ok = device("unmount", 3)', 'ok = device("list")', 'ok = device("mount", 5, "FAT16")',
                        'ok = device("mount", 6, "EKFS64")')
            yield system
        self.assertTrue(image.read_bytes() == before)

    def test_a_volume_that_the_mount_would_misread_is_never_written(self):
        second = self.folder / "second.img"
        run(IMAGE_TOOL, "create", second, f"gone.txt={self.file('gone.txt', b'overwritten')}",
            f"kept.txt={self.file('kept.txt', b'still here')}", "--", f"a.txt={self.file('a.txt', b'first note')}")
        misread_both_volumes(second)

        with self.both_volumes_mounted(second) as system:
            self.assertEqual(system.type('ok = device("target", 5)', "dir()"),
                             ["volume 5 is damaged: mounted read-only; folder records out of place", "TARGET 5",
                              "kept.txt (10 bytes)"])
            self.assertEqual(system.type('print(read("kept.txt"))'), ["still here"])
            self.assertEqual(system.type('write("n.txt", "new")')[:2], self.REFUSED)
            self.assertEqual(system.type('device("target", 6)')[0], "EskarnScript error: target failed")

    def test_a_folder_or_directory_read_from_the_wrong_place_is_never_written(self):
        second = self.folder / "second.img"
        first = b"\0" + b"n" * 299  # read as a directory: an empty slot, then one with a name of 44 letters
        others = [f"f{i}.txt={self.file(f'f{i}.txt', f'note {i}'.encode())}" for i in range(1, 6)]
        run(IMAGE_TOOL, "create", second, f"top.txt={self.file('top.txt', b'top note')}",
            f"d/inner.txt={self.file('inner.txt', b'inner note')}", "--", f"first={self.file('first', first)}",
            *others)
        misplace_a_folder_and_the_directory(second)

        with self.both_volumes_mounted(second) as system:
            self.assertEqual(system.type('ok = device("target", 5)', 'print(read("top.txt"))'),
                             ["volume 5 is damaged: mounted read-only; folder records out of place", "TARGET 5",
                              "top note"])
            self.assertEqual(system.type('write("n.txt", "new")')[:2], self.REFUSED)
            self.assertEqual(system.type('ok = device("target", 6)'),
                             ["volume 6 is damaged: mounted read-only; stray records", "TARGET 6"])
            self.assertEqual(system.type('write("n.txt", "new")')[:2], self.REFUSED)

    def test_a_record_that_the_mount_passes_over_holds_the_volume_read_only(self):
        second = self.folder / "second.img"
        notes = {name: f"note {name}".encode() for name in ("a.txt", "b.txt", "c.txt", "x.txt", "y.txt", "z.txt")}
        put = {name: f"{name}={self.file(name, text)}" for name, text in notes.items()}
        run(IMAGE_TOOL, "create", second, put["a.txt"], put["b.txt"], put["c.txt"], "--", put["x.txt"],
            put["y.txt"], put["z.txt"])
        hide_a_record_in_both_volumes(second)

        with self.both_volumes_mounted(second) as system:
            self.assertEqual(system.type('ok = device("target", 5)', "dir()", 'print(read("a.txt"))'),
                             ["volume 5 is damaged: mounted read-only; stray records", "TARGET 5",
                              "a.txt (10 bytes)", "note a.txt"])
            self.assertEqual(system.type('write("n.txt", "new")')[:2], self.REFUSED)
            self.assertEqual(system.type('ok = device("target", 6)', "dir()", 'print(read("z.txt"))'),
                             ["volume 6 is damaged: mounted read-only; stray records", "TARGET 6",
                              "x.txt (10 bytes)", "z.txt (10 bytes)", "note z.txt"])
            self.assertEqual(system.type('write("n.txt", "new")')[:2], self.REFUSED)

    def test_the_files_beside_the_only_folder_out_of_place_stay_readable(self):
        second = self.folder / "second.img"
        run(IMAGE_TOOL, "create", second, f"a.txt={self.file('a.txt', b'first note')}",
            f"d/one.txt={self.file('one.txt', b'one')}", f"z.txt={self.file('z.txt', b'last note')}", "--")
        misplace_the_only_folder(second)

        with self.both_volumes_mounted(second) as system:
            self.assertEqual(system.type('ok = device("target", 5)', 'print(read("z.txt"))'),
                             ["volume 5 is damaged: mounted read-only; folder records out of place", "TARGET 5",
                              "last note"])
            self.assertEqual(system.type('print(read("a.txt"))'), ["first note"])
            self.assertEqual(system.type('write("n.txt", "new")')[:2], self.REFUSED)

    def test_a_fat_volume_whose_clusters_read_twice_their_size_is_refused(self):
        second = self.folder / "second.img"
        run(IMAGE_TOOL, "create", second, f"kept.txt={self.file('kept.txt', PHOTO[:50_000])}", "--")
        with open(second, "r+b") as disk:
            disk.seek(EFI_PARTITION_OFFSET + 13)
            sectors_per_cluster = disk.read(1)[0]
            disk.seek(EFI_PARTITION_OFFSET + 13)
            disk.write(bytes([2 * sectors_per_cluster]))
        before = second.read_bytes()

        with Session(second_disk=second) as system:
            # Its boot sector alone looks sound, so it may be chosen; reading its chains refuses it.
            system.type('ok = device("unmount", 3)', 'ok = device("list")', 'ok = device("mount", 5, "FAT16")')
            self.assertEqual(system.type('device("target", 5)')[0], "EskarnScript error: target failed")
        self.assertTrue(second.read_bytes() == before)


if __name__ == "__main__":
    unittest.main()
