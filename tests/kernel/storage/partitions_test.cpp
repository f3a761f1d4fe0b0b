// Reading and changing partition tables.
#include <set>

#include "kernel/storage/partition/editor.h"
#include "runtime/base/crc32.h"
#include "tests/kernel/storage/testing.h"

namespace storage_test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Rescans unconditionally, so a test that has just changed bytes on the disk sees their effect. A
// line such as "Partition 1 100+11" covers sectors 100 to 110.
std::vector<std::string> listing() {
    storage_scan_devices();
    std::vector<std::string> lines;
    for (const StorageDevice& device : gStorageDevices) {
        lines.push_back(std::string(device.name) + " " + std::to_string(device.extent.start_lba) + "+" +
                        std::to_string(device.extent.sector_count));
    }
    return lines;
}

// Expects the disk under id 1 and its first listed partition under id 2. The snapshots show that
// no request was refused only after a partial write. They are compared inside EXPECT_TRUE because
// EXPECT_EQ would print both disk images on failure.
void expect_layout_to_be_frozen(Rig& rig) {
    storage_scan_devices();
    const std::string before = rig.disk.snapshot();
    const DriveExtent first = gStorageDevices[1].extent;
    EXPECT_FALSE(storage_create_partition(1, 700, 10));
    EXPECT_FALSE(storage_move_partition_by_id(2, first.start_lba + 10));
    EXPECT_FALSE(storage_resize_partition(2, first.sector_count + 10));
    EXPECT_FALSE(storage_defragment_device(1));
    EXPECT_TRUE(rig.disk.snapshot() == before);
}

TEST(Tables, NewPartitionsMustFit) {
    // The first and last sectors a partition may use. The MBR takes sector 0 alone. The GPT has
    // its header in sector 1 and its array in 2 to 33, with the backup array in 967 to 998 and the
    // backup header in 999.
    for (const auto& [table, first, last] : {std::tuple{Table::Mbr, 1u, 999u}, {Table::Gpt, 34u, 966u}}) {
        Rig rig(1000);
        ASSERT_TRUE(make_table(table, {{500, 100}}));
        const std::string before = rig.disk.snapshot();
        // Around the partition at 500 to 599: one sector before the usable area, one past its end,
        // an overlap of just sector 500, one of just sector 599, a range enclosing it all, and an
        // empty one. In the last, 700 + 0xFFFFFFF0 wraps to 684 in 32 bits, so a naive end check
        // would pass.
        for (const auto& [start, count] : {std::pair{first - 1, 5u},
                                           {last, 2u},
                                           {401u, 100u},
                                           {599u, 5u},
                                           {400u, 300u},
                                           {100u, 0u},
                                           {700u, 0xFFFFFFF0u}}) {
            EXPECT_FALSE(storage_create_partition(1, start, count)) << start << "+" << count;
        }
        EXPECT_FALSE(storage_create_partition(2, 510, 5) || storage_create_table(2, table));
        EXPECT_TRUE(rig.disk.snapshot() == before);

        // Ranges that touch without overlapping are allowed: the first ends at 499 and the last
        // starts at 600. With the original partition they fill four slots, so the next request
        // fails on an MBR for want of a slot, not of room.
        EXPECT_TRUE(storage_create_partition(1, first, 500 - first));
        EXPECT_TRUE(storage_create_partition(1, last, 1) && storage_create_partition(1, 600, 1));
        EXPECT_EQ(storage_create_partition(1, 700, 1), table == Table::Gpt) << "an MBR has four slots";
    }
}

TEST(Tables, TheSmallestGptHoldsOneSector) {
    // A GPT needs 67 sectors for itself: the MBR in front, two headers and two arrays of 32
    // sectors. The second disk, id 2 while the first has no partitions, therefore has none to
    // spare, and the first has only sector 34.
    Rig rig(68, 67);
    EXPECT_FALSE(storage_create_table(2, Table::Gpt));
    EXPECT_TRUE(make_table(Table::Gpt, {{34, 1}}));
}

TEST(Tables, ResizingRespectsNeighboursAndContents) {
    Rig rig(2000);
    ASSERT_TRUE(make_table(Table::Mbr, {{100, 200}, {20, 30}, {400, 300}, {1000, 300}}));
    ASSERT_TRUE(make_volume({kBootDrive, 100, 200}, Kind::Ekfs32, {{"f", "one cluster"}}));
    ASSERT_TRUE(make_volume({kBootDrive, 400, 300}, Kind::Fat12) &&
                make_volume({kBootDrive, 1000, 300}, Kind::Ekfs64));
    rig.disk.set<uint8_t>(0, 446, 0x80);

    StoragePartitionGeometry geometry;
    ASSERT_TRUE(storage_build_partition_geometry(device_at(1), geometry));
    // Partition 2 ends at 49 and partition 3 starts at 400, which leaves 50 free sectors before
    // this one and 100 after it. The growth limit is its own 200 sectors plus those 100.
    EXPECT_THAT((std::array{geometry.end_lba, geometry.free_before, geometry.free_after,
                            geometry.minimum_sectors, geometry.growth_limit}),
                ElementsAre(299, 50, 100, 11, 300));

    // The steps build on one another. Partition 1 may grow to 300 sectors, up to 399, but not into
    // 400, nor shrink below its minimum of 11. Partition 2 holds no volume and may shrink to one
    // sector. The FAT12 volume may not lose even one sector but may grow, while the EKFS64 volume
    // may not grow although sector 1300 is free.
    const std::tuple<int32_t, uint32_t, bool> steps[] = {
        {1, 301, false}, {1, 0xFFFFFFFF, false}, {1, 300, true},  {1, 10, false}, {1, 11, true},
        {2, 0, false},   {2, 1, true},           {3, 299, false}, {3, 600, true}, {4, 301, false},
    };
    for (const auto& [partition, count, allowed] : steps) {
        EXPECT_EQ(storage_resize_partition(id_of(partition), count), allowed) << partition << " to " << count;
    }
    EXPECT_THAT(listing(), ElementsAre("MBR DEVICE 0+2000", "Partition 1 100+11", "Partition 2 20+1",
                                       "Partition 3 400+600", "Partition 4 1000+300"));
    // The low byte is the first entry's boot flag, set to 0x80 above. It has to survive both
    // successful resizes of partition 1.
    EXPECT_EQ(rig.disk.get<uint64_t>(0, 446), 0xFFFFFE7F'FFFFFE80u);
}

TEST(Tables, PackingKeepsContentsKindsAndTheMount) {
    Rig rig(2000);
    ASSERT_TRUE(make_table(Table::Gpt, {{900, 300}, {100, 200}, {1500, 5}}));
    // Noise differs from place to place, so a sector copied to the wrong position shows up. The
    // files fill 196 and 137 sectors, well over half of each partition.
    const Files first = {{"a", noise(100'000, 1)}}, second = {{"b", noise(70'000, 2)}};
    ASSERT_TRUE(make_volume({kBootDrive, 900, 300}, Kind::Fat12, first));
    ASSERT_TRUE(make_volume({kBootDrive, 100, 200}, Kind::Ekfs64, second) && mount(3) && mount(2));

    // Given a partition, defragmenting closes only the gap in front of it: partition 3 slides from
    // 1500 to 1200, right behind the end of partition 1.
    ASSERT_TRUE(storage_defragment_device(4));
    EXPECT_EQ(device_at(3).extent.start_lba, 1200u);
    // Given the disk, it packs all partitions in their order on the disk, not in the table.
    // Partition 2 has to move first, from 100 to 34, because partition 1 lands on 234 to 533 and
    // would overwrite its old tail at 234 to 299. That first move also overlaps its own source.
    ASSERT_TRUE(storage_defragment_device(1));
    EXPECT_THAT(listing(), ElementsAre("GPT DEVICE 0+2000", "Partition 1 234+300", "Partition 2 34+200",
                                       "Partition 3 534+5"));
    EXPECT_EQ(gCurrentDeviceId, 2u);
    EXPECT_TRUE(holds(first));
    ASSERT_TRUE(storage_target_device_by_id(3));
    EXPECT_TRUE(holds(second));
}

TEST(Tables, EbptIsListedAndRenamedButNeverRearranged) {
    Rig rig(1000);
    // The second entry starts on sector 65, where the table itself lies, and is not listed. The
    // third has a count of 0, which stands for the rest of the disk, hence 800+200. Names keep the
    // slot number while ids count listed devices, so "Partition 3" has id 3 only because the disk
    // itself takes id 1.
    write_ebpt(rig.disk, {{100, 200, 0}, {65, 10, 0}, {800, 0, 1}});
    ASSERT_TRUE(make_volume({kBootDrive, 100, 200}, Kind::Ekfs32) &&
                make_volume({kBootDrive, 800, 200}, Kind::Fat12));
    EXPECT_THAT(listing(), ElementsAre("Old table 0+1000", "Partition 1 100+200", "Partition 3 800+200"));

    ASSERT_TRUE(mount(3));
    EXPECT_FALSE(put("f", "") || storage_wipe_device(3, Kind::Fat12)) << "its type word says read-only";
    ASSERT_TRUE(mount(2));
    expect_layout_to_be_frozen(rig);

    // An empty name brings back the default one, and a name of twelve characters is kept whole.
    // Renaming must also leave the mounted partition mounted.
    ASSERT_TRUE(storage_rename_device(1, DeviceName{}) &&
                storage_rename_device(3, DeviceName{"twelve bytes"}));
    EXPECT_THAT(listing(), ElementsAre("EBPT DEVICE 0+1000", "Partition 1 100+200", "twelve bytes 800+200"));
    EXPECT_EQ(gCurrentDeviceId, 2u);

    // Claims a fourth entry where only three were written. The blank entry makes the scan reject
    // the whole table rather than skip that entry.
    rig.disk.set<uint16_t>(65, 6, 4);
    EXPECT_THAT(listing(), ElementsAre("BOOT DEVICE 0+1000"));
}

// Nothing to move is no reason to fail, on a table that is never rewritten too.
TEST(Tables, APackedEbptDefragmentsWithoutAWrite) {
    Rig rig(1000);
    // Sector 66 is the first behind the table in sector 65, and 66 + 200 = 266, so there is no gap
    // to close.
    write_ebpt(rig.disk, {{66, 200, 0}, {266, 100, 0}});
    const std::string before = rig.disk.snapshot();
    EXPECT_TRUE(storage_defragment_device(1));
    EXPECT_TRUE(rig.disk.snapshot() == before);
}

TEST(Tables, AnMbrInFrontOfAGptIsLeftAlone) {
    Rig rig(1000);
    ASSERT_TRUE(make_table(Table::Gpt, {{100, 50}, {690, 100}}));
    // Fills the second MBR slot, at 446 + 16, from its type byte on: type, first sector, count.
    // The scan then goes by the MBR and lists only this partition. The GPT's other one, at 690 to
    // 789, stays hidden, so the attempt to create a partition at 700 would land on it.
    rig.disk.set<std::array<uint32_t, 3>>(0, 462 + 4, {0x0C, 100, 50});
    EXPECT_THAT(listing(), ElementsAre("MBR DEVICE 0+1000", "Partition 2 100+50"));
    expect_layout_to_be_frozen(rig);
}

TEST(Tables, ADamagedGptIsListedButNotRewritten) {
    // In both headers, the backup's signature, and the array.
    for (const auto& [sector, offset] : {std::pair{1u, 56}, {999u, 56}, {999u, 0}, {2u, 16}}) {
        Rig rig(1000);
        ASSERT_TRUE(make_table(Table::Gpt, {{100, 50}}));
        *rig.disk.at(sector, offset) ^= 1;
        ASSERT_EQ(listing().size(), 2u);
        expect_layout_to_be_frozen(rig);
    }
}

TEST(Tables, AnImplausibleGptIsNoTable) {
    // Each pair is an offset in the first header and the 32-bit value put there. Offset 36, for
    // example, is the upper half of the backup's sector number, and 967 as last usable sector
    // reaches into the backup array. The checksum goes wrong as well, but the test above shows
    // that this alone does not hide a table.
    const std::pair<size_t, uint32_t> cases[] = {
        {12, 91}, {24, 2}, {32, 1000}, {36, 1},   {40, 33},       {48, 967},
        {72, 1},  {80, 0}, {80, 4097}, {84, 132}, {84, 1u << 31},
    };
    for (const auto& [offset, value] : cases) {
        Rig rig(1000);
        ASSERT_TRUE(make_table(Table::Gpt, {{100, 50}}));
        rig.disk.set(1, offset, value);
        EXPECT_THAT(listing(), ElementsAre("BOOT DEVICE 0+1000")) << "offset " << offset;
    }
}

// Puts an entry into both copies of the array and seals both headers again, as a careless tool would.
void add_sealed_gpt_entry(Disk& disk, uint32_t slot, uint64_t first_lba, uint64_t last_lba) {
    for (const uint32_t header : {1u, disk.get(1, 32)}) {
        const uint32_t array = disk.get(header, 72);
        const uint32_t array_bytes = disk.get(header, 80) * disk.get(header, 84);
        uint8_t* entry = disk.at(array, slot * 128);
        std::memcpy(entry, kGptBasicDataType.bytes, sizeof kGptBasicDataType.bytes);
        ek::store_le(entry + 32, std::array{first_lba, last_lba});
        // The order matters: the array's checksum lies within the 92 header bytes, so it must be
        // stored before the header is summed. The header's own checksum field has to be zero while
        // its sum is taken.
        disk.set(header, 88, ek::crc32(disk.at(array), array_bytes));
        disk.set(header, 16, 0);
        disk.set(header, 16, ek::crc32(disk.at(header), 92));
    }
}

std::string verified_by_sgdisk(const Disk& disk) {
    // The path leads to the live disk image, so sgdisk reads what the test has just written. If
    // the tool is not installed, the output holds the shell's complaint and the expected finding
    // is not in it.
    const std::string command = "PATH=$PATH:/usr/sbin:/sbin sgdisk -v " + disk.path() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    for (int c; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
    pclose(pipe);
    return output;
}

// An entry over the table's own sectors, outside its usable area or over another entry is listed as damaged.
// Its sectors may belong to someone else, so nothing mounts, formats, moves or resizes it.
TEST(Tables, EntriesOverTheTableOrOneAnotherAreDamaged) {
    const struct {
        const char* what;
        Table table;
        std::array<uint32_t, 2> added;  // first and last sector
        // Both sides of an overlap count as damaged, not just the added entry. Sectors 120 to 210
        // cut into 100 to 149 and 200 to 249, so all three partitions are.
        std::vector<int32_t> damaged;
        const char* sgdisk_finds;
    } cases[] = {
        {"GPT over its own array", Table::Gpt, {2, 40}, {3}, "Main partition table overlaps"},
        {"GPT over its backup", Table::Gpt, {960, 970}, {3}, "Secondary partition table overlaps"},
        {"GPT entries sharing sectors", Table::Gpt, {120, 210}, {1, 2, 3}, "partitions 3 and 2 overlap"},
        {"MBR entries sharing sectors", Table::Mbr, {100, 109}, {1, 3}, nullptr},
        {"EBPT entries sharing sectors", Table::Ebpt, {200, 209}, {2, 3}, nullptr},
    };
    for (const auto& [what, table, added, damaged, sgdisk_finds] : cases) {
        SCOPED_TRACE(what);
        Rig rig(1000);
        const auto [first, last] = added;
        if (table == Table::Ebpt) {
            write_ebpt(rig.disk, {{100, 50, 0}, {200, 50, 0}, {first, last - first + 1, 0}});
        } else {
            ASSERT_TRUE(make_table(table, {{100, 50}, {200, 50}}));
        }
        ASSERT_TRUE(make_volume({kBootDrive, 100, 50}, Kind::Ekfs32, {{"a", "kept"}}) &&
                    make_volume({kBootDrive, 200, 50}, Kind::Fat12, {{"b", "kept"}}));
        if (table == Table::Gpt) {
            add_sealed_gpt_entry(rig.disk, 2, first, last);
            // Without a complaint about anything invalid, the checksums are known to hold, so the
            // overlap alone must be what marks the entries as damaged.
            EXPECT_THAT(verified_by_sgdisk(rig.disk),
                        testing::AllOf(HasSubstr(sgdisk_finds), testing::Not(HasSubstr("invalid"))));
        } else if (table == Table::Mbr) {
            rig.disk.set<std::array<uint32_t, 3>>(0, 446 + 2 * 16 + 4, {0x0C, first, last - first + 1});
        }
        gStorageScanValid = false;

        const std::string before = rig.disk.snapshot();
        for (int32_t index = 1; index <= 3; ++index) {
            const uint32_t id = id_of(index);
            ASSERT_NE(id, 0u) << index;
            const bool is_damaged = std::find(damaged.begin(), damaged.end(), index) != damaged.end();
            EXPECT_EQ(device_at(index).damaged, is_damaged) << index;
            if (!is_damaged) continue;

            StoragePartitionGeometry geometry;
            EXPECT_FALSE(storage_choose_mount_kind(id, Kind::Ekfs32) ||
                         storage_choose_mount_kind(id, Kind::Fat12))
                << index;
            // Sector 500 is free in each of these layouts and 5 sectors would be a smaller size,
            // so lack of room cannot be what refuses the move or the resize.
            EXPECT_FALSE(storage_target_device_by_id(id) || storage_wipe_device(id, Kind::Ekfs32) ||
                         storage_wipe_device(id, Kind::Fat12) || storage_resize_partition(id, 5) ||
                         storage_move_partition_by_id(id, 500) || storage_defragment_device(id) ||
                         storage_build_partition_geometry(device_at(index), geometry))
                << index;
        }
        EXPECT_TRUE(rig.disk.snapshot() == before);
        // Here only the added entry is damaged, and its sound neighbours must stay usable.
        if (damaged.size() == 1) {
            ASSERT_TRUE(mount(id_of(1)));
            EXPECT_EQ(get("a"), "kept");
        }
    }
}

TEST(Tables, PartitionsBeyondAFullDeviceTableKeepTheirRoom) {
    Rig rig(1000, 1000);
    for (const uint8_t drive : {kBootDrive, kSecondDrive}) {
        PartitionEditor editor;
        ASSERT_TRUE(storage_write_new_table(drive, 1000, Table::Gpt) && editor.open(drive, 1000));
        for (uint32_t i = 0; i < 128; ++i) ASSERT_TRUE(editor.add(100 + 2 * i, 1));
        ASSERT_TRUE(editor.commit());
    }
    ASSERT_EQ(listing().size(), 256u);
    // Two disks with 128 partitions each make 258 devices, but the list ends at 256. Partition 126
    // of the second drive, at sector 350, gets the last id, and partitions 127 and 128 go
    // unlisted.
    ASSERT_EQ(id_of(127, kSecondDrive), 0u);

    // The unlisted partition 127 still owns sector 352. Id 256 may therefore grow to 350 and 351,
    // but neither reach 352 nor move there.
    EXPECT_FALSE(storage_move_partition_by_id(256, 352) || storage_resize_partition(256, 3));
    EXPECT_TRUE(storage_resize_partition(256, 2));
    EXPECT_FALSE(storage_create_ramdisk(8));
    EXPECT_EQ(storage_find_ramdisk_by_drive(0x70), nullptr);
}

TEST(Tables, PartitionsDoNotOutliveTheirTable) {
    for (const bool ebpt : {false, true}) {
        for (const bool wipe : {false, true}) {
            Rig rig(1000);
            ebpt ? write_ebpt(rig.disk, {{500, 200, 0}}) : void(make_table(Table::Gpt, {{500, 200}}));
            ASSERT_TRUE(storage_wipe_device(2, Kind::Ekfs32) && put("old", ""));

            ASSERT_TRUE(wipe ? storage_wipe_device(1, Kind::Ekfs32) : storage_create_table(1, Table::Mbr));
            EXPECT_EQ(gStorageDevices.size(), 1u);
            // Wiping the disk leaves it mounted as one volume under id 1, while a new table leaves
            // nothing mounted. In both cases the file "old" must be gone from memory.
            EXPECT_EQ(gCurrentDeviceId, wipe ? 1 : kNoDevice);
            EXPECT_EQ(gFilesystem.mounted, wipe);
            EXPECT_TRUE(holds({}));
            // Searching the whole image also covers the GPT's backup header at the end of the
            // disk.
            EXPECT_EQ(rig.disk.snapshot().find(ebpt ? "EBPT" : "EFI PART"), std::string::npos);
        }
    }
}

TEST(Tables, APartitionPastSector2To32DoesNotWrapOntoOtherData) {
    Rig rig(100);
    ASSERT_TRUE(make_table(Table::Mbr, {}));
    // The partition starts at the last sector number that 32 bits can hold, so its second sector
    // would wrap to 0, the MBR. It is listed, but must not be written. The move to 10 would fit on
    // the disk, so it has to be refused because of its source.
    rig.disk.set<std::array<uint32_t, 3>>(0, 446 + 4, {0x0C, 0xFFFFFFFF, 50});
    const std::string before = rig.disk.snapshot();
    ASSERT_EQ(listing().size(), 2u);
    EXPECT_FALSE(storage_wipe_device(2, Kind::Fat12) || storage_move_partition_by_id(2, 10));
    EXPECT_TRUE(rig.disk.snapshot() == before);
}

// Other systems tell disks, partitions and volumes apart by these, so no two may share one: not two disks,
// not two partitions, not a disk prepared again after a restart. A partition keeps its own as it moves.
TEST(Tables, EachDiskPartitionAndVolumeHasAnIdentifierOfItsOwn) {
    Rig rig(20000, 20000);
    // Declared outside the loop, so identifiers made after the restart are also compared with
    // those from before it.
    std::set<std::string> seen;
    const auto expect_new = [&](const Disk& disk, uint32_t sector, size_t offset, size_t size,
                                const char* what) {
        EXPECT_TRUE(seen.emplace(reinterpret_cast<const char*>(disk.at(sector, offset)), size).second)
            << what;
    };
    for (int boot = 0; boot < 2; ++boot) {
        rig.restart();
        ASSERT_TRUE(make_table(Table::Gpt, {{100, 5000}, {6000, 5000}}));
        ASSERT_TRUE(make_table(Table::Mbr, {{100, 5000}}, kSecondDrive));
        ASSERT_TRUE(storage_wipe_device(id_of(1), Kind::Fat16) &&
                    storage_wipe_device(id_of(2), Kind::Fat12) &&
                    storage_wipe_device(id_of(1, kSecondDrive), Kind::Fat16));
        expect_new(rig.disk, 1, 56, sizeof(Guid), "disk GUID");
        expect_new(rig.disk, 2, 16, sizeof(Guid), "first partition's GUID");
        expect_new(rig.disk, 2, 128 + 16, sizeof(Guid), "second partition's GUID");
        expect_new(rig.second, 0, 440, 4, "MBR signature");
        // Offset 39 holds the serial number in FAT12 and FAT16 boot sectors, which is why the
        // volumes are of these kinds.
        expect_new(rig.disk, 100, 39, 4, "serial of the first FAT volume");
        expect_new(rig.disk, 6000, 39, 4, "serial of the second");
        expect_new(rig.second, 100, 39, 4, "serial of the one on the other disk");
        EXPECT_EQ(rig.disk.get<Guid>(19999, 56), rig.disk.get<Guid>(1, 56)) << "the backup header's";

        const auto partition_guid = rig.disk.get<Guid>(2, 16);
        // Moves the start from 100 to 50 and grows the partition back to its old end at 5099, so
        // the entry is rewritten twice.
        ASSERT_TRUE(storage_move_partition_by_id(id_of(1), 50) && storage_resize_partition(id_of(1), 5050));
        EXPECT_EQ(rig.disk.get<Guid>(2, 16), partition_guid);
    }
}

}  // namespace
}  // namespace storage_test
