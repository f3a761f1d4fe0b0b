// What a FAT record says of a file besides its long name, its clusters and its size: the 8.3 name, the name
// case, the attributes and the times, and in the root where it lies beside the label. The mount keeps them
// with the file and a rewrite hands them back, so that other systems find each file under the name they knew
// and see what they saw, until it is changed.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr size_t kFatBaseLength = 8;
constexpr size_t kFatExtensionLength = 3;

// Base and extension, each padded with blanks.
struct FatShortName {
    char text[kFatBaseLength + kFatExtensionLength];

    constexpr bool operator==(const FatShortName&) const = default;
};

// A date counts years from 1980 in bits 9 to 15, the month in bits 5 to 8 and the day in bits 0 to 4, and
// is 0 when it was never set.
constexpr uint16_t kFatFirstDay = 1 << 5 | 1;  // 1 January 1980, the earliest a record can say

// We keep no calendar, so what we write is dated on the earliest day.
struct FatTimes {
    uint8_t created_hundredths = 0;
    uint16_t created_time = 0;
    uint16_t created_date = kFatFirstDay;
    uint16_t accessed_date = kFatFirstDay;
    uint16_t modified_time = 0;
    uint16_t modified_date = kFatFirstDay;
};

// As the mount read them, or as our last rewrite wrote them. A file that no record has named yet gets a
// stand-in if its name needs one, the archive bit, the case that its name has and the earliest day.
struct FatStamps {
    FatShortName short_name = {};  // all zeros until a record gives one
    bool has_name_case = false;  // the name came from its 8.3 record alone, which other systems show this way
    uint8_t name_case = 0;
    bool has_attributes = false;
    uint8_t attributes = 0;  // hidden, system and archive bits too, which only other systems use
    FatTimes times;
    // A folder's "." and "..", which need not say what the folder's own record says.
    bool has_own_records = false;
    FatTimes own_records[2];
    // The record lies before the root's label record. Other systems list a folder in the order of its
    // records, and the boot code of some looks for its loader among the root's first ones, so the label goes
    // back between the same records; a new file comes after it.
    bool precedes_label = false;

    bool has_short_name() const { return short_name.text[0] != '\0'; }
};

struct FatRecord;

// `short_name_only`: the record had no long name, so other systems show its 8.3 name in the case it says.
FatStamps fat_read_stamps(const FatRecord& record, bool short_name_only);
FatTimes fat_read_times(const FatRecord& record);

// A file written anew keeps its 8.3 name, its name case, its creation time and its attributes. When it
// changed we cannot say, and its archive bit tells backup tools that it did. Its access date stays too:
// the write was an access, but on a day that we cannot tell either, and the earliest would put the last
// access before days that others saw it on, or set a date that they left unset.
FatStamps fat_stamps_after_write(const FatStamps& stamps);

// The attribute byte as the mount read it; a new file is ready for archiving.
uint8_t fat_record_attributes(const FatStamps& stamps, bool is_directory, bool is_read_only);

void fat_write_times(const FatTimes& times, FatRecord& record);

// A name with a long name is shown by that; any other is its 8.3 name in lower case, unless the mount read it
// otherwise.
uint8_t fat_name_case(const FatStamps& stamps, bool has_long_name);
