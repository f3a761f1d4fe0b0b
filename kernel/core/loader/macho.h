// Reading Mach-O executables, thin or universal.
//
// Nothing here trusts the file or decides where code may go. The boot stage reads the kernel with it, and
// the kernel reads programs. A function that can fail gives null on success, or else its message.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum class MachoArch { X86_64, I386 };

struct MachoSlice {
    const uint8_t* data;
    size_t size;
};

struct MachoSegment {
    uint32_t address;
    uint32_t memory_size;
    uint32_t file_offset;
    uint32_t file_size;
    char name[16];

    uint32_t end() const { return address + memory_size; }  // never wraps in a parsed image
};

// A checked image. Iterating gives the segments that take up memory.
struct MachoImage {
    static constexpr size_t kMaxSegments = 16;

    const uint8_t* data;
    MachoSegment segments[kMaxSegments];
    size_t segment_count;
    uint32_t entry;

    const MachoSegment* begin() const { return segments; }
    const MachoSegment* end() const { return segments + segment_count; }
};

bool macho_data_has_known_magic(const uint8_t* data, size_t size);

const char* macho_not_found_message(MachoArch arch);

// Finds the image for one processor: the whole of a thin file, or one slice of a universal one.
const char* macho_select_slice(MachoSlice file, MachoArch arch, MachoSlice& slice);

const char* macho_parse_image(MachoSlice slice, MachoArch arch, MachoImage& image);

// Writes memory_size bytes: the segment's bytes from the file, then zeros.
void macho_copy_segment(const MachoImage& image, const MachoSegment& segment, uint8_t* destination);
