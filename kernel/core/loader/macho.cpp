// The Mach-O reader. The 32-bit and 64-bit formats differ only in what kForms lists.
#include "kernel/core/loader/macho.h"

#include "runtime/base/byte_cursor.h"

namespace {

// In both pairs of magics, bit 0 marks the form with 64-bit fields.
constexpr uint32_t kThinMagic = 0xFEEDFACE;
constexpr uint32_t kFatMagic = 0xCAFEBABE;
constexpr uint32_t kWideBit = 1;

constexpr uint32_t kCommandThread = 4;
constexpr uint32_t kCommandUnixThread = 5;
constexpr uint32_t kCommandMain = 0x80000028;
constexpr size_t kCommandHeadBytes = 8;
constexpr size_t kMainCommandBytes = 24;

struct Form {
    uint32_t magic;
    uint32_t cpu_type;
    size_t word_bytes;
    size_t header_bytes;
    uint32_t segment_command;
    size_t segment_command_bytes;
    uint32_t thread_flavor;
    uint32_t thread_state_words;  // of 32 bits
    size_t instruction_pointer_offset;
    const char* not_found;
    const char* invalid_slice;
    const char* no_entry;
    const char* file_size_too_large;
};

// In the order of MachoArch.
constexpr Form kForms[] = {
    {kThinMagic | kWideBit, 0x01000007, 8, 32, 0x19, 72, 4, 42, 128, "no x86_64 Mach-O binary found",
     "invalid x86_64 Mach-O slice", "no x86_64 Mach-O entry point found", "Mach-O segment address overflow"},
    {kThinMagic, 7, 4, 28, 1, 56, 1, 16, 40, "no i386 Mach-O binary found", "invalid i386 Mach-O slice",
     "no i386 Mach-O entry point found", "Mach-O segment file size exceeds memory size"},
};

const Form& form_of(MachoArch arch) {
    return kForms[static_cast<size_t>(arch)];
}

uint32_t read_le32(const uint8_t* bytes) {
    return ek::load_le<uint32_t>(bytes);
}

uint32_t read_be32(const uint8_t* bytes) {
    return ek::load_be<uint32_t>(bytes);
}

uint64_t read_be64(const uint8_t* bytes) {
    return ek::load_be<uint64_t>(bytes);
}

uint64_t read_word(const Form& form, const uint8_t* bytes) {
    return form.word_bytes == 8 ? ek::load_le<uint64_t>(bytes) : read_le32(bytes);
}

bool lies_inside(uint64_t offset, uint64_t size, uint64_t limit) {
    return offset <= limit && size <= limit - offset;
}

bool is_fat(const uint8_t* data) {
    return (read_be32(data) & ~kWideBit) == kFatMagic;
}

const char* check_header(const Form& form, MachoSlice slice) {
    if (slice.data == nullptr || slice.size < form.header_bytes) return "invalid Mach-O header";
    if (read_le32(slice.data) != form.magic || read_le32(slice.data + 4) != form.cpu_type)
        return form.not_found;
    return nullptr;
}

const char* select_fat_slice(const Form& form, MachoSlice file, MachoSlice& slice) {
    constexpr size_t kFatHeaderBytes = 8;
    if (file.size < kFatHeaderBytes) return "invalid fat Mach-O header";
    const bool wide = read_be32(file.data) & kWideBit;
    const size_t record_bytes = wide ? 32 : 20;
    const uint32_t count = read_be32(file.data + 4);
    if ((file.size - kFatHeaderBytes) / record_bytes < count) return "invalid fat Mach-O table";

    for (size_t i = 0; i < count; ++i) {
        const uint8_t* record = file.data + kFatHeaderBytes + i * record_bytes;
        if (read_be32(record) != form.cpu_type) continue;
        const uint64_t offset = wide ? read_be64(record + 8) : read_be32(record + 8);
        const uint64_t size = wide ? read_be64(record + 16) : read_be32(record + 12);
        if (!lies_inside(offset, size, file.size)) return form.invalid_slice;
        slice = {file.data + offset, static_cast<size_t>(size)};
        return check_header(form, slice) != nullptr ? form.invalid_slice : nullptr;
    }
    return form.not_found;
}

bool macho_segment_is_pagezero(const MachoSegment& segment) {
    constexpr char kName[] = "__PAGEZERO";
    for (size_t i = 0; i < sizeof kName; ++i) {
        if (segment.name[i] != kName[i]) return false;
    }
    return segment.address == 0 && segment.file_size == 0;
}

bool macho_entry_from_fileoff(const MachoImage& image, uint64_t offset, uint32_t& address) {
    for (const MachoSegment& segment : image) {
        if (offset < segment.file_offset || offset - segment.file_offset >= segment.file_size) continue;
        address = segment.address + static_cast<uint32_t>(offset - segment.file_offset);
        return true;
    }
    return false;
}

class CommandReader {
public:
    CommandReader(const Form& form, MachoSlice slice, MachoImage& image)
        : form_(form), slice_(slice), image_(image) {}

    const char* read_all() {
        const uint32_t count = read_le32(slice_.data + 16);
        MachoSlice rest = {slice_.data + form_.header_bytes, read_le32(slice_.data + 20)};
        if (!lies_inside(form_.header_bytes, rest.size, slice_.size))
            return "invalid Mach-O load command table";

        for (uint32_t i = 0; i < count; ++i) {
            if (rest.size < kCommandHeadBytes) return "truncated Mach-O load command";
            const size_t size = read_le32(rest.data + 4);
            if (size < kCommandHeadBytes || size > rest.size) return "invalid Mach-O load command size";
            if (const char* error = read_command({rest.data, size})) return error;
            rest = {rest.data + size, rest.size - size};
        }

        if (segments_seen_ == 0) return "no loadable Mach-O segments found";
        if (has_thread_entry_) return nullptr;
        if (has_main_ && macho_entry_from_fileoff(image_, main_offset_, image_.entry)) return nullptr;
        return form_.no_entry;
    }

private:
    const char* read_command(MachoSlice command) {
        const uint32_t kind = read_le32(command.data);
        if (kind == form_.segment_command) return read_segment(command);
        if (kind == kCommandThread || kind == kCommandUnixThread) return read_thread(command);
        if (kind == kCommandMain) {
            if (command.size < kMainCommandBytes) return "invalid Mach-O entry command";
            main_offset_ = ek::load_le<uint64_t>(command.data + kCommandHeadBytes);
            has_main_ = true;
        }
        return nullptr;
    }

    const char* read_segment(MachoSlice command) {
        if (command.size < form_.segment_command_bytes) return "invalid Mach-O segment command";
        if (segments_seen_++ == MachoImage::kMaxSegments) return "too many Mach-O segments";

        const uint8_t* name = command.data + kCommandHeadBytes;
        const uint8_t* words = name + sizeof(MachoSegment::name);
        const uint64_t address = read_word(form_, words);
        const uint64_t memory_size = read_word(form_, words + form_.word_bytes);
        const uint64_t file_offset = read_word(form_, words + 2 * form_.word_bytes);
        const uint64_t file_size = read_word(form_, words + 3 * form_.word_bytes);
        if (file_size > memory_size) return form_.file_size_too_large;
        if (!lies_inside(address, memory_size, UINT32_MAX) || file_offset > UINT32_MAX) {
            return "Mach-O segment address overflow";
        }
        if (file_size != 0 && !lies_inside(file_offset, file_size, slice_.size)) {
            return "Mach-O segment extends past end of file";
        }

        MachoSegment segment = {static_cast<uint32_t>(address),
                                static_cast<uint32_t>(memory_size),
                                static_cast<uint32_t>(file_offset),
                                static_cast<uint32_t>(file_size),
                                {}};
        __builtin_memcpy(segment.name, name, sizeof segment.name);
        if (memory_size != 0 && !macho_segment_is_pagezero(segment)) {
            image_.segments[image_.segment_count++] = segment;
        }
        return nullptr;
    }

    // The command holds groups of a flavor, a word count and that many words of register state.
    const char* read_thread(MachoSlice command) {
        constexpr size_t kGroupHeadBytes = 8;
        size_t offset = kCommandHeadBytes;
        while (command.size - offset >= kGroupHeadBytes) {
            const uint32_t flavor = read_le32(command.data + offset);
            const uint32_t words = read_le32(command.data + offset + 4);
            offset += kGroupHeadBytes;
            if (words > (command.size - offset) / 4) return "invalid Mach-O thread state";
            if (flavor == form_.thread_flavor && words >= form_.thread_state_words) {
                const uint64_t entry =
                    read_word(form_, command.data + offset + form_.instruction_pointer_offset);
                if (entry > UINT32_MAX) return "Mach-O entry point maps above 32-bit physical memory";
                image_.entry = static_cast<uint32_t>(entry);
                has_thread_entry_ = true;
            }
            offset += size_t{words} * 4;
        }
        return nullptr;
    }

    const Form& form_;
    const MachoSlice slice_;
    MachoImage& image_;
    size_t segments_seen_ = 0;
    bool has_thread_entry_ = false;
    bool has_main_ = false;
    uint64_t main_offset_ = 0;
};

}  // namespace

bool macho_data_has_known_magic(const uint8_t* data, size_t size) {
    return data != nullptr && size >= 4 && (is_fat(data) || (read_le32(data) & ~kWideBit) == kThinMagic);
}

const char* macho_not_found_message(MachoArch arch) {
    return form_of(arch).not_found;
}

const char* macho_select_slice(MachoSlice file, MachoArch arch, MachoSlice& slice) {
    const Form& form = form_of(arch);
    if (!macho_data_has_known_magic(file.data, file.size)) return form.not_found;
    if (is_fat(file.data)) return select_fat_slice(form, file, slice);
    if (read_le32(file.data) != form.magic) return form.not_found;
    slice = file;
    return check_header(form, slice);
}

const char* macho_parse_image(MachoSlice slice, MachoArch arch, MachoImage& image) {
    if (const char* error = check_header(form_of(arch), slice)) return error;
    image.data = slice.data;
    image.segment_count = 0;
    return CommandReader(form_of(arch), slice, image).read_all();
}

void macho_copy_segment(const MachoImage& image, const MachoSegment& segment, uint8_t* destination) {
    if (segment.file_size != 0)
        __builtin_memcpy(destination, image.data + segment.file_offset, segment.file_size);
    __builtin_memset(destination + segment.file_size, 0, segment.memory_size - segment.file_size);
}
