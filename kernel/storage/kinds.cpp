// The names of file systems and partition tables.
#include "kernel/storage/kinds.h"

#include "runtime/ek/string_view.h"

namespace {

template <typename Kind>
struct KindName {
    Kind kind;
    const char* name;
};

// A kind is shown under the first of its names.
constexpr KindName<FilesystemKind> kFilesystemNames[] = {
    {FilesystemKind::Ekfs32, "EKFS32"},        {FilesystemKind::Ekfs32, "EKFS"},
    {FilesystemKind::Ekfs64, "EKFS64"},        {FilesystemKind::Fat12, "FAT12"},
    {FilesystemKind::Fat16, "FAT16"},          {FilesystemKind::Fat32, "FAT32"},
    {FilesystemKind::Ekfs32Legacy, "EKFS32L"},
};

constexpr KindName<StorageTableKind> kTableNames[] = {
    {StorageTableKind::Mbr, "MBR"},
    {StorageTableKind::Gpt, "GPT"},
    {StorageTableKind::Ebpt, "EBPT"},
    {StorageTableKind::Ek16, "EK16"},
};

template <typename Kind, size_t N>
const char* name_of(const KindName<Kind> (&names)[N], Kind kind, const char* otherwise) {
    for (const auto& entry : names) {
        if (entry.kind == kind) return entry.name;
    }
    return otherwise;
}

template <typename Kind, size_t N>
bool kind_of(const KindName<Kind> (&names)[N], const char* text, Kind* kind) {
    if (!text || !kind) return false;
    for (const auto& entry : names) {
        if (ek::equals_ignoring_case(text, entry.name)) {
            *kind = entry.kind;
            return true;
        }
    }
    return false;
}

}  // namespace

const char* storage_fs_name(FilesystemKind kind) {
    return name_of(kFilesystemNames, kind, "unknown");
}

const char* storage_partition_table_name(StorageTableKind kind) {
    return name_of(kTableNames, kind, "raw");
}

bool storage_fs_type_from_text(const char* text, FilesystemKind* kind) {
    return kind_of(kFilesystemNames, text, kind);
}

bool storage_table_kind_from_text(const char* text, StorageTableKind* kind) {
    // EK16 is a layout that a scan recognises, not a table that anyone could ask for.
    return kind_of(kTableNames, text, kind) && *kind != StorageTableKind::Ek16;
}
