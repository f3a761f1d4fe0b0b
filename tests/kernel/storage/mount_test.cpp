// The mounted volume, the current device and the mount kinds stay in step, whatever fails.
#include "kernel/storage/space.h"
#include "tests/kernel/storage/testing.h"

namespace storage_test {
namespace {

// Devices: 1 the disk, 2 a FAT partition, 3 the boot volume, 4 an EKFS32 partition.
class Booted : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(make_table(Table::Gpt, {{100, 200}, {300, 200}, {500, 200}}));
        ASSERT_TRUE(make_volume({kBootDrive, 100, 200}, Kind::Fat12, {{"who", "fat"}}));
        ASSERT_TRUE(
            make_volume({kBootDrive, 300, 200}, Kind::Ekfs64, {{"who", "boot"}, {"program", "code"}}));
        ASSERT_TRUE(make_volume({kBootDrive, 500, 200}, Kind::Ekfs32, {{"who", "other"}}));
        ASSERT_TRUE(make_volume({kSecondDrive, 0, 300}, Kind::Fat12, {{"who", "second"}}));
        rig.restart({.boot_volume_start = 300, .boot_volume_sectors = 200});
        ASSERT_TRUE(storage_mount_boot_volume());
    }

    static testing::AssertionResult is_on(uint32_t id, std::optional<std::string> who) {
        if (gCurrentDeviceId == id && get("who") == who) return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "device " << gCurrentDeviceId << ", " << get("who").value_or("none");
    }

    static bool query_space(uint32_t id) {
        uint64_t free_bytes, total_bytes;
        return storage_query_mounted_device_space_by_id(id, &free_bytes, &total_bytes);
    }

    Rig rig{1000, 300};
};

TEST_F(Booted, TheBootVolumeIsCurrentAndInMemory) {
    rig.fail_after(0, true);
    EXPECT_TRUE(is_on(3, "boot"));
    EXPECT_EQ(device_at(2).mount_kind, Kind::Ekfs64);
    EXPECT_EQ(device_at(0).mount_kind, Kind::None);
    EXPECT_TRUE(device_at(0).boot && device_at(2).boot && !device_at(1).boot);
}

TEST_F(Booted, VisitsComeBack) {
    ASSERT_TRUE(storage_choose_mount_kind(2, Kind::Fat12));
    EXPECT_TRUE(query_space(2) && storage_defragment_device(4) && storage_wipe_device(4, Kind::Fat12));
    EXPECT_TRUE(is_on(3, "boot"));
    {
        DeviceVisit visit;
        EXPECT_TRUE(visit.switch_to(2) && is_on(2, "fat"));
        EXPECT_TRUE(visit.switch_to(3) && put("who", "changed"));
        EXPECT_TRUE(visit.switch_to(4) && put("who", "visited"));
        EXPECT_FALSE(visit.switch_to(1));
    }
    EXPECT_TRUE(is_on(3, "changed"));

    ASSERT_TRUE(storage_unmount_device(3));
    EXPECT_TRUE(query_space(2) && storage_defragment_device(4));
    EXPECT_TRUE(is_on(kNoDevice, std::nullopt));
}

TEST_F(Booted, FailuresLeaveThePreviousVolume) {
    EXPECT_FALSE(storage_target_device_by_id(4)) << "no kind was chosen";
    EXPECT_FALSE(storage_choose_mount_kind(2, Kind::Fat16));

    ASSERT_TRUE(storage_choose_mount_kind(4, Kind::Ekfs32) && storage_choose_mount_kind(2, Kind::Fat12));
    for (size_t n = 0; n < 5; ++n) {
        rig.fail_after(n);
        EXPECT_FALSE(storage_defragment_device(4));
        EXPECT_TRUE(is_on(3, "boot"));
    }
    rig.fail_after(1);
    EXPECT_FALSE(storage_target_device_by_id(2));
    ASSERT_TRUE(make_volume({kBootDrive, 500, 200}, Kind::Ekfs64));
    EXPECT_FALSE(storage_target_device_by_id(4) || query_space(4)) << "it is the other EKFS now";
    EXPECT_TRUE(is_on(3, "boot"));

    rig.fail_after(0);
    EXPECT_FALSE(storage_target_device_by_id(3));
    EXPECT_TRUE(is_on(kNoDevice, std::nullopt));
}

TEST_F(Booted, TheFallbackReadsTheBootVolumeUnnoticed) {
    ByteBuffer content;
    EXPECT_FALSE(storage_read_boot_fallback_file("program", content));

    const int mounts = gMountCount;
    ASSERT_TRUE(storage_unmount_device(3) && mount(4));
    EXPECT_FALSE(storage_read_boot_fallback_file("missing", content));
    ASSERT_TRUE(storage_read_boot_fallback_file("program", content));
    EXPECT_EQ(std::string(content.begin(), content.end()), "code");
    EXPECT_TRUE(is_on(4, "other"));
    EXPECT_EQ(gMountCount, mounts + 1);
}

TEST_F(Booted, TheSecondDiskShowsWhileNoOtherVolumeIsMounted) {
    EXPECT_EQ(id_of(0, kSecondDrive), 0u);
    ASSERT_TRUE(storage_unmount_device(3) && storage_scan_devices() && mount(5) && storage_scan_devices());
    EXPECT_EQ(id_of(0, kSecondDrive), 5u);
    EXPECT_TRUE(is_on(5, "second"));
}

TEST_F(Booted, TheCurrentDeviceFollowsItsVolumeWhenIdsShift) {
    ASSERT_TRUE(storage_create_ramdisk(100) && storage_wipe_device(5, Kind::Fat12) && mount(5) &&
                put("who", "ram"));
    ASSERT_TRUE(storage_create_partition(1, 800, 10));
    EXPECT_TRUE(is_on(6, "ram"));
    EXPECT_EQ(device_at(4).mount_kind, Kind::None);
}

TEST_F(Booted, ABootPartitionSeenAnewHasItsOwnKind) {
    ASSERT_TRUE(storage_move_partition_by_id(3, 720) && mount(2) && storage_move_partition_by_id(3, 300));
    EXPECT_EQ(device_at(2).mount_kind, Kind::Ekfs64);
    EXPECT_TRUE(is_on(2, "fat"));
}

// Two partitions that share sectors are damaged, and a visit (as copy makes) reaches neither.
TEST(Mounting, NoVisitReachesPartitionsThatOverlap) {
    Rig rig(400);
    ASSERT_TRUE(make_table(Table::Mbr, {{100, 200}}) && make_volume({kBootDrive, 100, 200}, Kind::Ekfs64));
    rig.disk.set<std::array<uint32_t, 3>>(0, 462 + 4, {0x7F, 100, 250});
    EXPECT_FALSE(mount(3) || mount(2));
    DeviceVisit visit;
    EXPECT_FALSE(visit.switch_to(device_at(1), Kind::Ekfs64) || visit.switch_to(device_at(2), Kind::Ekfs64));
}

TEST(Mounting, AnEk16BootVolumeIsReadOnly) {
    Rig rig(300);
    ASSERT_TRUE(make_volume({kBootDrive, 65, 235}, Kind::Ekfs32, {{"f", "text"}}) &&
                storage_mount_boot_volume());
    EXPECT_STREQ(device_at(0).name, "EK16 DEVICE");
    EXPECT_STREQ(device_at(-1).name, "BOOT VOLUME");
    EXPECT_EQ(device_at(-1).mount_kind, Kind::Ekfs32Legacy);
    EXPECT_EQ(gCurrentDeviceId, 2u);
    for (int mounts = 0; mounts < 2; ++mounts) {
        EXPECT_EQ(get("f"), "text");
        EXPECT_FALSE(put("g", "") || fs_delete_file("f") || storage_defragment_device(2) ||
                     ek_kernel_expand_disk());
        ASSERT_TRUE(mount(2));
    }
    EXPECT_FALSE(storage_choose_mount_kind(2, Kind::Ekfs32) || storage_wipe_device(2, Kind::Ekfs32));
}

TEST(RamDisks, HaveBoundsAndEightSlots) {
    Rig rig(100);
    EXPECT_FALSE(storage_create_ramdisk(0) || storage_create_ramdisk(0xFFFFFFFF));
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(storage_create_ramdisk(8));
    EXPECT_FALSE(storage_create_ramdisk(8));

    Sector sector;
    EXPECT_TRUE(write_sector(0x77, 7, sector) && load_drive_bytes(0x77, 7, sector.bytes, 100));
    EXPECT_FALSE(write_sector(0x77, 8, sector) || read_sector(0x77, 0xFFFFFFFF, sector));
    EXPECT_FALSE(write_drive_bytes(0x77, 0, sector.bytes, 100));
}

TEST(DeviceNames, ShowControlBytesAsEscapes) {
    DeviceDisplayName shown;
    storage_format_device_name("a\x01\x7F", "volume", shown);
    EXPECT_STREQ(shown, "a\\x01\\x7F");
    storage_format_device_name("", "volume", shown);
    EXPECT_STREQ(shown, "volume");
}

}  // namespace
}  // namespace storage_test
