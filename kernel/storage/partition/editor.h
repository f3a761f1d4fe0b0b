// Writing partition tables. This is the disk side only: the device table is the caller's business.
#pragma once

#include "kernel/storage/partition/format.h"
#include "kernel/storage/partition/table.h"

constexpr Guid kGptBasicDataType = {
    {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44, 0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7}};

// Whether storage_write_new_table can make such a table on a disk of this size.
bool storage_can_create_table(StorageTableKind kind, uint32_t disk_sectors);
[[nodiscard]] bool storage_write_new_table(uint8_t drive, uint32_t disk_sectors, StorageTableKind kind);

// Zeroes any GPT and EBPT headers, which would otherwise show through whatever is written next.
[[nodiscard]] bool storage_erase_table_headers(uint8_t drive, uint32_t disk_sectors);

// Names an EBPT table (index 0) or one of its partitions.
[[nodiscard]] bool storage_write_ebpt_name(uint8_t drive, uint32_t disk_sectors, int32_t index,
                                           const DeviceName& name);

// Changes the entries of an existing table in memory, then writes them with commit().
class PartitionEditor {
public:
    // Refuses what cannot be rewritten safely: other kinds of table, an MBR in front of a GPT, and a GPT
    // with a damaged header or entry array.
    [[nodiscard]] bool open(uint8_t drive, uint32_t disk_sectors);

    const StoragePartitionTable& table() const { return table_; }

    // Fills the first free slot. Type and name are for GPT; the default name is "Partition N".
    [[nodiscard]] bool add(uint32_t start_lba, uint32_t sector_count, const Guid& type = kGptBasicDataType,
                           const char* name = nullptr);

    // Gives the partition in slot `index` another range, which the caller has checked.
    void place(int32_t index, uint32_t start_lba, uint32_t sector_count);

    // Stops at the first write that fails.
    [[nodiscard]] bool commit();

private:
    bool open_gpt();
    bool is_gpt() const { return table_.kind == StorageTableKind::Gpt; }
    uint8_t* slot(int32_t index);
    int32_t find_free_slot();

    StoragePartitionTable table_;
    Sector primary_;  // the MBR, or the first GPT header
    Sector backup_;
};
