// The file systems and partition tables that storage knows, and the names users see for them.
#pragma once

#include <stdint.h>

enum class FilesystemKind : uint32_t {
    None = 0,
    Ekfs32 = 1,
    Ekfs64 = 2,
    Fat12 = 3,
    Fat16 = 4,
    Fat32 = 5,
    Ekfs32Legacy = 6,  // the volume of an EK16 disk; always read-only
};

enum class StorageTableKind : uint32_t {
    Raw = 0,
    Mbr = 1,
    Gpt = 2,
    Ebpt = 3,
    Ek16 = 4,  // no table at all, but an EKFS32 volume at sector 65
};

constexpr bool is_fat(FilesystemKind kind) {
    return kind == FilesystemKind::Fat12 || kind == FilesystemKind::Fat16 || kind == FilesystemKind::Fat32;
}

constexpr bool is_ekfs(FilesystemKind kind) {
    return kind != FilesystemKind::None && !is_fat(kind);
}

const char* storage_fs_name(FilesystemKind kind);
const char* storage_partition_table_name(StorageTableKind kind);

// Both ignore letter case.
bool storage_fs_type_from_text(const char* text, FilesystemKind* kind);
bool storage_table_kind_from_text(const char* text, StorageTableKind* kind);
