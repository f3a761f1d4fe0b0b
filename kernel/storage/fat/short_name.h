// The 8.3 names that every FAT record needs, whatever its file is really called.
#pragma once

#include "kernel/storage/fat/format.h"
#include "runtime/ek/string_view.h"

using FatShortNameText = char[sizeof(FatShortName) + 2];

// "README  TXT" reads as "readme.txt".
void fat_short_name_to_path(const FatShortName& name, FatShortNameText& text);

// Other bytes are in some code page, and the volume does not say which.
bool fat_short_name_is_ascii(const FatShortName& name);

// The name itself in upper case; false when it does not have the 8.3 form.
bool fat_plain_short_name(ek::string_view name, FatShortName& short_name);

// A stand-in such as "AVERYL~2TXT". Names with the same stand-in for 1 have the same for every number.
FatShortName fat_numbered_short_name(ek::string_view name, uint32_t number);

// Ties long-name records to their short record.
uint8_t fat_short_name_checksum(const FatShortName& name);
