// Walking the chunks. Every checksum is tested, also those of chunks that are then skipped.
#include "kernel/media/png/chunks.h"

#include "runtime/base/crc32.h"

namespace ek::png {
namespace {

// Reads a PNG file chunk by chunk and collects what decoding needs. parse_chunks() tests the
// signature, demands the header chunk first, and then hands the chunks that read_chunk() has
// checked to take_chunk() until the end chunk arrives. Palette, transparency and image data are
// kept as spans into the file, so the file's bytes must outlive the ParsedPng.
struct Chunk {
    uint32_t type;
    ByteSpan data;

    // A lower-case first letter says that the image can be shown without the chunk.
    bool is_ancillary() const { return type >> 24 & 0x20; }
};

bool read_chunk(ByteReader& file, Chunk& chunk) {
    const uint32_t length = file.read_be<uint32_t>();
    const uint8_t* summed = file.data() + file.position();
    chunk.type = read_tag(file);
    chunk.data = {file.take(length), length};
    const uint32_t checksum = file.read_be<uint32_t>();
    // The test of ok() has to come first: after a short read, length may reach beyond the file,
    // and crc32() would follow it. The sum covers the type and the data, not the length.
    return file.ok() && checksum == crc32(summed, sizeof chunk.type + length);
}

bool read_header(const Chunk& chunk, Header& header) {
    if (chunk.type != tag("IHDR") || chunk.data.size() != kHeaderChunkSize) return false;
    ByteReader fields(chunk.data.data(), chunk.data.size());
    header.width = fields.read_be<uint32_t>();
    header.height = fields.read_be<uint32_t>();
    header.bitDepth = fields.read_u8();
    header.colorType = static_cast<ColorType>(fields.read_u8());
    const uint8_t compression = fields.read_u8();
    const uint8_t filter = fields.read_u8();
    const uint8_t interlace = fields.read_u8();
    header.interlace = interlace == 1;

    const bool depth_supported =
        header.bitDepth == 8 || (header.bitDepth == 16 && header.colorType != ColorType::kPalette);
    // bits_per_pixel() gives 0 for colour types such as 1 or 5, so a raw byte cast to ColorType is
    // refused here.
    return header.width != 0 && header.height != 0 && depth_supported && bits_per_pixel(header) != 0 &&
           compression == 0 && filter == 0 && interlace <= 1;
}

bool transparency_fits(const ParsedPng& png, size_t size) {
    switch (png.header.colorType) {
        case ColorType::kGray: return size == 2;
        case ColorType::kRgb: return size == 6;
        // The palette has to come first: while it is empty, only an empty list of alphas fits.
        case ColorType::kPalette: return size <= png.palette.size() / 3;
        default: return false;
    }
}

bool take_chunk(const Chunk& chunk, ParsedPng& png) {
    const size_t size = chunk.data.size();
    switch (chunk.type) {
        case tag("PLTE"):
            png.palette = chunk.data;
            return size != 0 && size % 3 == 0 && size / 3 <= kMaxPaletteEntries;
        case tag("tRNS"): png.transparency = chunk.data; return transparency_fits(png, size);
        case tag("IDAT"): return size == 0 || png.idat.try_push_back(chunk.data);
        // An unknown chunk passes only if it is ancillary, so a second IHDR fails here.
        default: return chunk.is_ancillary();
    }
}

}  // namespace

uint32_t bits_per_pixel(const Header& header) {
    constexpr uint8_t kChannelsByColorType[] = {1, 0, 3, 1, 2, 0, 4};
    const size_t type = static_cast<size_t>(header.colorType);
    return type < size(kChannelsByColorType) ? kChannelsByColorType[type] * header.bitDepth : 0;
}

bool parse_chunks(ByteReader file, ParsedPng& out) {
    Chunk chunk;
    if (file.read_be<uint64_t>() != kSignature || !read_chunk(file, chunk) || !read_header(chunk, out.header))
        return false;
    while (read_chunk(file, chunk)) {
        if (chunk.type == tag("IEND")) {
            const bool lacks_palette = out.header.colorType == ColorType::kPalette && out.palette.empty();
            return chunk.data.empty() && !out.idat.empty() && !lacks_palette;
        }
        if (!take_chunk(chunk, out)) return false;
    }
    // The file ended or a chunk was damaged before the end chunk.
    return false;
}

}  // namespace ek::png
