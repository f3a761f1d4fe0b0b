// Reading and writing the case flags and times of a directory record.
#include "kernel/storage/fat/stamps.h"

#include "kernel/storage/fat/format.h"

namespace {

// Also the mask that keeps other bits of the record's case byte out of the stamps.
constexpr uint8_t kLowerCase = kFatLowerCaseBase | kFatLowerCaseExtension;

}  // namespace

FatTimes fat_read_times(const FatRecord& record) {
    return {.created_hundredths = record.created_hundredths,
            .created_time = record.created_time,
            .created_date = record.created_date,
            .accessed_date = record.accessed_date,
            .modified_time = record.modified_time,
            .modified_date = record.modified_date};
}

// With a long name the case flags are dropped, and has_name_case stays false so that fat_name_case
// doesn't take the 0 for upper case. The folder's own records and the place beside the label keep
// their defaults here.
FatStamps fat_read_stamps(const FatRecord& record, bool short_name_only) {
    return {.short_name = record.name,
            .has_name_case = short_name_only,
            .name_case = static_cast<uint8_t>(short_name_only ? record.name_case & kLowerCase : 0),
            .has_attributes = true,
            .attributes = record.attributes,
            .times = fat_read_times(record)};
}

void fat_write_times(const FatTimes& times, FatRecord& record) {
    record.created_hundredths = times.created_hundredths;
    record.created_time = times.created_time;
    record.created_date = times.created_date;
    record.accessed_date = times.accessed_date;
    record.modified_time = times.modified_time;
    record.modified_date = times.modified_date;
}

FatStamps fat_stamps_after_write(const FatStamps& stamps) {
    FatStamps written = stamps;
    // Default times stand for the earliest day: time 0 and date 33, which is 1 << 5 | 1.
    const FatTimes undated;  // for the day it changed, which we cannot tell
    written.times.modified_time = undated.modified_time;
    written.times.modified_date = undated.modified_date;
    // Without has_attributes this bit is not read, but fat_record_attributes then gives a file the
    // archive bit anyway.
    written.attributes |= kFatArchive;
    return written;
}

uint8_t fat_record_attributes(const FatStamps& stamps, bool is_directory, bool is_read_only) {
    // A flag of its own, because 0 is a valid attribute byte. A stored byte wins over both other
    // arguments.
    if (stamps.has_attributes) return stamps.attributes;
    return (is_directory ? kFatDirectory : kFatArchive) | (is_read_only ? kFatReadOnly : 0);
}

uint8_t fat_name_case(const FatStamps& stamps, bool has_long_name) {
    if (has_long_name) return 0;
    // A stored 0 is an answer too: the name is shown in capitals.
    return stamps.has_name_case ? stamps.name_case : kLowerCase;
}
