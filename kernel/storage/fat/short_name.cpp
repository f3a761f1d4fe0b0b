// Converting between file names and 8.3 names.
#include "kernel/storage/fat/short_name.h"

#include "runtime/base/cstring.h"
#include "runtime/base/digits.h"

namespace {

constexpr FatShortName kBlankName = {{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}};

struct NameParts {
    ek::string_view base;
    ek::string_view extension;
};

// Only the last dot splits. "a.tar.gz" gives "a.tar" and "gz", ".profile" an empty base and
// "profile", and a name with no dot an empty extension.
NameParts split_at_last_dot(ek::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == ek::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// strchr also finds the terminating zero of its list, so a zero byte has to be ruled out first.
// Lower-case letters fail, so callers convert to upper case before asking.
bool fat_is_valid_short_char(char c) {
    return isupper(c) || isdigit(c) || (c != '\0' && strchr("!#$%&'()-^_{}~@`", c));
}

// Checks no length, so the caller must have made sure that the part fits; on failure the
// characters copied so far stay in `out`.
bool copy_if_valid(ek::string_view part, char* out) {
    for (const char c : part) {
        *out = static_cast<char>(toupper(c));
        if (!fat_is_valid_short_char(*out++)) return false;
    }
    return true;
}

// Returns how many characters were written.
size_t fat_sanitize_short_part(ek::string_view part, char* out, size_t room) {
    size_t length = 0;
    for (const char c : part) {
        if (length == room) break;
        // Blanks and dots are dropped without using up room; other characters that a record can't
        // hold become '_'.
        if (c == ' ' || c == '.') continue;
        const auto upper = static_cast<char>(toupper(c));
        out[length++] = fat_is_valid_short_char(upper) ? upper : '_';
    }
    return length;
}

char* append_lowered(char* out, const char* field, size_t length) {
    while (length > 0 && field[length - 1] == ' ') --length;
    for (size_t i = 0; i < length; ++i) {
        *out++ = static_cast<char>(tolower(field[i]));
    }
    return out;
}

}  // namespace

void fat_short_name_to_path(const FatShortName& name, FatShortNameText& text) {
    char* dot = append_lowered(text, name.text, kFatBaseLength);
    // The extension goes in one past the dot's slot before we know whether there is one; an empty
    // extension turns that slot into the terminator.
    char* end = append_lowered(dot + 1, name.text + kFatBaseLength, kFatExtensionLength);
    *dot = end == dot + 1 ? '\0' : '.';
    *end = '\0';
}

bool fat_short_name_is_ascii(const FatShortName& name) {
    for (const char c : name.text) {
        // Bytes from 0x80 up fail either way: as negative values where char is signed, as values
        // above '~' where it is not.
        if (c < ' ' || c > '~') return false;
    }
    return true;
}

bool fat_plain_short_name(ek::string_view name, FatShortName& short_name) {
    const auto [base, extension] = split_at_last_dot(name);
    short_name = kBlankName;
    // The lengths are tested before anything is copied, since a longer part would run past its
    // field.
    return !base.empty() && base.size() <= kFatBaseLength && extension.size() <= kFatExtensionLength &&
           copy_if_valid(base, short_name.text) && copy_if_valid(extension, short_name.text + kFatBaseLength);
}

FatShortName fat_numbered_short_name(ek::string_view name, uint32_t number) {
    const auto [base, extension] = split_at_last_dot(name);
    const ek::Digits digits(number);
    // What the '~' and the digits leave of the eight characters: 6 for number 2, 5 for 10. More
    // than seven digits would make this wrap.
    const size_t room = kFatBaseLength - 1 - digits.size();

    FatShortName short_name = kBlankName;
    size_t length = fat_sanitize_short_part(base, short_name.text, room);
    // A base that is empty or all blanks and dots leaves nothing, so ".profile" with number 1
    // becomes "FILE~1  PRO".
    if (length == 0) length = fat_sanitize_short_part("FILE", short_name.text, room);
    short_name.text[length] = '~';
    memcpy(short_name.text + length + 1, digits.c_str(), digits.size());
    fat_sanitize_short_part(extension, short_name.text + kFatBaseLength, kFatExtensionLength);
    return short_name;
}

uint8_t fat_short_name_checksum(const FatShortName& name) {
    uint8_t sum = 0;
    for (const char c : name.text) {
        // The rotation makes the order of characters count: after 'A' the sum is 0x41, which
        // rotates to 0xA0, and 'B' makes it 0xE2. The padding blanks are summed too.
        sum = static_cast<uint8_t>(__builtin_rotateright8(sum, 1) + static_cast<uint8_t>(c));
    }
    return sum;
}
