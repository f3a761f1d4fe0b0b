// Reading and writing the case flags and times of a directory record.
#include "kernel/storage/fat/stamps.h"

namespace {

constexpr uint8_t kLowerCase = kFatLowerCaseBase | kFatLowerCaseExtension;

bool is_calendar_date(uint16_t date) {
    const uint32_t day = date & 0x1F;
    const uint32_t month = date >> 5 & 0x0F;
    return day >= 1 && month >= 1 && month <= 12;
}

uint16_t valid_date(uint16_t date) {
    return is_calendar_date(date) ? date : kFatFirstDay;
}

}  // namespace

FatStamps fat_read_stamps(const FatRecord& record, bool short_name_only) {
    return {.has_name_case = short_name_only,
            .name_case = static_cast<uint8_t>(short_name_only ? record.name_case & kLowerCase : 0),
            .has_attributes = true,
            .attributes = record.attributes,
            .created_hundredths = record.created_hundredths,
            .created_time = record.created_time,
            .created_date = record.created_date,
            .accessed_date = record.accessed_date,
            .modified_time = record.modified_time,
            .modified_date = record.modified_date};
}

void fat_write_times(const FatStamps& stamps, FatRecord& record) {
    record.created_hundredths = stamps.created_hundredths;
    record.created_time = stamps.created_time;
    record.created_date = valid_date(stamps.created_date);
    record.accessed_date = valid_date(stamps.accessed_date);
    record.modified_time = stamps.modified_time;
    record.modified_date = valid_date(stamps.modified_date);
}

FatStamps fat_stamps_after_write(const FatStamps& stamps) {
    FatStamps written = stamps;
    written.accessed_date = written.modified_date = written.modified_time = 0;
    written.attributes |= kFatArchive;
    return written;
}

uint8_t fat_record_attributes(const FatStamps& stamps, bool is_directory, bool is_read_only) {
    if (stamps.has_attributes) return stamps.attributes;
    return (is_directory ? kFatDirectory : kFatArchive) | (is_read_only ? kFatReadOnly : 0);
}

uint8_t fat_name_case(const FatStamps& stamps, bool has_long_name) {
    if (has_long_name) return 0;
    return stamps.has_name_case ? stamps.name_case : kLowerCase;
}
