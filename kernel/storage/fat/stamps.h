// The name case, attributes and times of a FAT record, which a rewrite hands back as the mount read them.
#pragma once

#include "kernel/storage/fat/format.h"

// `short_name_only`: the record had no long name, so other systems show its 8.3 name in the case it says.
FatStamps fat_read_stamps(const FatRecord& record, bool short_name_only);

// A file written anew keeps its name case, creation time and attributes. When it changed we cannot say, and
// its archive bit tells backup tools that it did.
FatStamps fat_stamps_after_write(const FatStamps& stamps);

// The attribute byte as the mount read it; a new file is ready for archiving.
uint8_t fat_record_attributes(const FatStamps& stamps, bool is_directory, bool is_read_only);

// The record's times. A date that no day of the calendar has becomes the earliest valid one.
void fat_write_times(const FatStamps& stamps, FatRecord& record);

// A name with a long name is shown by that; any other is its 8.3 name in lower case, unless the mount read it
// otherwise.
uint8_t fat_name_case(const FatStamps& stamps, bool has_long_name);
