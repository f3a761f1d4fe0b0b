// Writes a FAT volume anew in its present geometry: directories first, then the files, each contiguous but
// where a cluster marked bad lies in the way.
//
// The image is built in memory up to the last used cluster, so nothing is written unless everything fits.
#include "kernel/storage/clusters.h"
#include "kernel/storage/fat/fat.h"
#include "kernel/storage/fat/places.h"
#include "kernel/storage/fat/stamps.h"
#include "kernel/storage/fat/tree.h"
#include "kernel/storage/hooks.h"
#include "runtime/base/cstring.h"

namespace {

// For a folder that has no entry in the file table. The mount and every write give each folder one; only a
// table filled some other way can lack it.
constexpr FatStamps kNoStamps = {};

void append_record(FatTreeNode& directory, const FatShortName& name, uint8_t attributes, uint8_t name_case,
                   const FatTimes& times, uint32_t first_cluster, uint32_t size) {
    FatRecord record = {.name = name,
                        .attributes = attributes,
                        .name_case = name_case,
                        .first_cluster_high = static_cast<uint16_t>(first_cluster >> 16),
                        .first_cluster_low = static_cast<uint16_t>(first_cluster),
                        .size = size};
    fat_write_times(times, record);
    ek::store_le(directory.next_record, record);
    directory.next_record += kFatRecordBytes;
}

// "." and ".." carry the times that they were read with, or else those of the directory they are in.
void append_own_record(FatTreeNode& directory, size_t dots, const FatStamps& stamps, uint32_t first_cluster) {
    FatShortName name;
    memset(name.text, ' ', sizeof name.text);
    memset(name.text, '.', dots);
    const FatTimes& times = stamps.has_own_records ? stamps.own_records[dots - 1] : stamps.times;
    append_record(directory, name, kFatDirectory, 0, times, first_cluster, 0);
}

uint16_t long_name_unit(ek::string_view name, size_t position) {
    if (position < name.size()) return static_cast<uint8_t>(name[position]);
    return position == name.size() ? 0 : kLongNameFiller;
}

void append_long_name(FatTreeNode& directory, const FatTreeNode& child) {
    const uint8_t checksum = fat_short_name_checksum(child.short_name);
    for (uint32_t piece = child.long_name_records; piece > 0; --piece) {
        uint8_t* record = directory.next_record;
        record[0] = static_cast<uint8_t>(piece | (piece == child.long_name_records ? kLongNameLastPiece : 0));
        record[offsetof(FatRecord, attributes)] = kFatLongName;
        record[kLongNameChecksumOffset] = checksum;
        size_t position = (piece - 1) * kLongNameUnits;
        for (const uint8_t offset : kLongNameUnitOffsets) {
            ek::store_le(record + offset, long_name_unit(child.name, position++));
        }
        directory.next_record += kFatRecordBytes;
    }
}

void fat_write_directory_item(FatTreeNode& directory, const FatTreeNode& child, const FatStamps& stamps,
                              uint32_t size) {
    const uint8_t attributes = fat_record_attributes(stamps, child.is_directory, child.is_read_only);
    append_long_name(directory, child);
    append_record(directory, child.short_name, attributes,
                  fat_name_case(stamps, child.long_name_records != 0), stamps.times, child.first_cluster,
                  size);
}

class ImageWriter {
public:
    explicit ImageWriter(FilesystemState& volume) : volume_(volume) {}

    WriteOutcome write() {
        if (!geometry_is_writable() || !tree_.build(volume_) || !places_.collect(volume_) ||
            !assign_clusters() || !try_allocate(image_, place_sector(next_place_) * kSectorBytes)) {
            return WriteOutcome::Refused;
        }
        if (!read_reserved_sectors()) return WriteOutcome::Refused;
        fat_encode_reserved_sectors(volume_, volume_.fat.has_boot_sector ? 0 : storage_fresh_identifier(),
                                    root().first_cluster, image_.data());
        encode_allocation_tables();
        encode_tree();
        if (!places_.write_image(volume_, image_)) return WriteOutcome::Torn;
        adopt_layout();
        return WriteOutcome::Done;
    }

private:
    FatTreeNode& root() { return tree_.nodes[FatTree::kRoot]; }
    bool has_fixed_root() const { return volume_.kind != FilesystemKind::Fat32; }
    uint8_t* sector_at(uint64_t sector) { return image_.data() + sector * kSectorBytes; }
    // Where a place begins in the image, which leaves the marked clusters out.
    uint64_t place_sector(uint32_t place) const {
        return volume_.data_start + uint64_t{place} * volume_.sectors_per_cluster;
    }
    uint8_t* cluster_at(uint32_t cluster) { return sector_at(place_sector(places_.place_of(cluster))); }

    // What lies there besides the boot sector is not ours: a loader's code, the information sector and the
    // backup boot sector. A new volume has nothing there yet.
    bool read_reserved_sectors() {
        const uint32_t sectors = volume_.fat.reserved_sectors;
        return !volume_.fat.has_boot_sector || sectors <= 1 ||
               volume_read(volume_, 1, sector_at(1), uint64_t{sectors - 1} * kSectorBytes);
    }

    // We write the table size of FAT12 and FAT16 into the boot sector's 16-bit field only.
    bool geometry_is_writable() const {
        return volume_.cluster_count != 0 && (!has_fixed_root() || volume_.fat.sectors_per_fat <= UINT16_MAX);
    }

    bool take_clusters(FatTreeNode& node, uint64_t bytes) {
        node.cluster_count = volume_.clusters_for(bytes);
        if (node.cluster_count > places_.count() - next_place_) return false;
        node.first_cluster = node.cluster_count != 0 ? places_.cluster_of(next_place_) : 0;
        next_place_ += node.cluster_count;
        return true;
    }

    bool assign_clusters() {
        root().record_count += volume_.fat.root_label_bytes / kFatRecordBytes;
        if (has_fixed_root() && root().record_count > volume_.fat.root_entries) return false;
        for (FatTreeNode& node : tree_.nodes) {
            if (!node.is_directory || (&node == &root() && has_fixed_root())) continue;
            if (!take_clusters(node, node.record_count * kFatRecordBytes)) return false;
        }
        for (FatTreeNode& node : tree_.nodes) {
            if (!node.is_directory && !take_clusters(node, volume_.files[node.file_index].size)) return false;
        }
        return true;
    }

    // What the table says besides the chains is the volume's: the first entry repeats the media byte, the
    // second holds the bits that say whether it was cleanly unmounted and whether errors were seen, and the
    // clusters marked bad stay so.
    void encode_allocation_tables() {
        const FatGeometry& geometry = volume_.fat;
        uint8_t* table = sector_at(geometry.reserved_sectors);
        if (geometry.has_boot_sector) {
            memcpy(table, volume_.fat_cache.data(), allocation_table_bytes(volume_.kind, 0));
        } else {
            start_allocation_table(table, volume_.kind);
        }
        places_.mark_bad_clusters(table, volume_.kind);
        for (const FatTreeNode& node : tree_.nodes) {
            places_.link_chain(table, volume_.kind, node.first_cluster, node.cluster_count);
        }
        const size_t table_bytes = size_t{geometry.sectors_per_fat} * kSectorBytes;
        for (uint32_t copy = 1; copy < geometry.fat_count; ++copy) {
            memcpy(table + copy * table_bytes, table, table_bytes);
        }
    }

    // The root's records keep their order, the label's among them: it goes back before the first that did not
    // precede it, or last. A new file follows all that stay.
    void encode_tree() {
        root().next_record = has_fixed_root() ? sector_at(volume_.data_start - fat_root_sectors(volume_.fat))
                                              : cluster_at(root().first_cluster);
        bool label_is_written = false;
        for (size_t index = FatTree::kRoot + 1; index < tree_.nodes.size(); ++index) {
            FatTreeNode& node = tree_.nodes[index];
            if (!label_is_written && node.parent == FatTree::kRoot && !stamps_of(node).precedes_label) {
                append_label();
                label_is_written = true;
            }
            encode_node(node);
        }
        if (!label_is_written) append_label();
    }

    void append_label() {
        memcpy(root().next_record, volume_.fat.root_label_records, volume_.fat.root_label_bytes);
        root().next_record += volume_.fat.root_label_bytes;
    }

    const FatStamps& stamps_of(const FatTreeNode& node) const {
        return node.file_index == kNoFile ? kNoStamps : volume_.files[node.file_index].stamps;
    }

    void encode_node(FatTreeNode& node) {
        FatTreeNode& parent = tree_.nodes[node.parent];
        const FatStamps& stamps = stamps_of(node);
        uint32_t size = 0;
        if (node.is_directory) {
            node.next_record = cluster_at(node.first_cluster);
            append_own_record(node, 1, stamps, node.first_cluster);
            // ".." names the root as cluster 0, even on FAT32, where it has a real one.
            append_own_record(node, 2, stamps, &parent == &root() ? 0 : parent.first_cluster);
        } else {
            const FileEntry& entry = volume_.files[node.file_index];
            size = entry.size;
            if (size != 0) memcpy(cluster_at(node.first_cluster), entry.data.data(), size);
        }
        fat_write_directory_item(parent, node, stamps, size);
    }

    void adopt_layout() {
        for (const FatTreeNode& node : tree_.nodes) {
            if (node.file_index == kNoFile) continue;
            FileEntry& entry = volume_.files[node.file_index];
            entry.first_cluster = node.first_cluster;
            entry.cluster_count = node.cluster_count;
            entry.stamps.short_name = node.short_name;  // which other systems now know it by
        }
        volume_.fat.root_cluster = root().first_cluster;
        volume_.fat.has_boot_sector = true;
        memcpy(volume_.fat.boot_sector, image_.data(), kSectorBytes);
        if (!volume_.fat_cache.empty()) {
            memcpy(volume_.fat_cache.data(), sector_at(volume_.fat.reserved_sectors),
                   volume_.fat_cache.size());
        }
    }

    FilesystemState& volume_;
    FatTree tree_;
    ByteBuffer image_;
    FatPlaces places_;
    uint32_t next_place_ = 0;
};

}  // namespace

WriteOutcome fat_rewrite(FilesystemState& volume) {
    return ImageWriter(volume).write();
}
