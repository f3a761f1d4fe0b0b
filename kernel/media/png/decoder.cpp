// The PNG decoder: inflate all the image data, then unfilter and convert it row by row.
//
// The header says exactly how much data there must be, and the pixels are allocated only once it has arrived.
#include "kernel/media/png/chunks.h"
#include "kernel/media/png/filters.h"
#include "kernel/media/png/inflater.h"
#include "kernel/media/png/png.h"
#include "kernel/media/png/row_converter.h"

namespace ek::png {
namespace {

// A sub-image: every x_step-th pixel of every y_step-th row.
struct Pass {
    uint32_t x_start, y_start, x_step, y_step;

    uint32_t columns(const Header& header) const { return count(header.width, x_start, x_step); }
    uint32_t rows(const Header& header) const {
        // A pass without columns has no rows either; otherwise filtered_size() would count a
        // filter byte for each of them, which the stream does not hold.
        return columns(header) == 0 ? 0 : count(header.height, y_start, y_step);
    }
    uint64_t row_bytes(const Header& header) const {
        return uint64_t{columns(header)} * bits_per_pixel(header) / 8;
    }

private:
    static uint32_t count(uint32_t size, uint32_t start, uint32_t step) {
        // Rounds up without an overflow near the top of the range. With a width of 5, start 4 and
        // step 8 give (5 - 4 - 1) / 8 + 1 = 1 column; with a width of 4 they give none.
        return start < size ? (size - start - 1) / step + 1 : 0;
    }
};

constexpr Pass kWholeImage[] = {{0, 0, 1, 1}};
constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

span<const Pass> passes_of(const Header& header) {
    return header.interlace ? span<const Pass>(kAdam7) : span<const Pass>(kWholeImage);
}

// Each row is stored behind one byte that names its filter.
uint64_t filtered_size(const Header& header) {
    // A 3 by 2 RGB image at 8 bits takes 2 * (1 + 9) = 20 bytes, or 22 when interlaced, since its
    // six pixels are then spread over four rows.
    uint64_t size = 0;
    for (const Pass& pass : passes_of(header)) size += pass.rows(header) * (1 + pass.row_bytes(header));
    return size;
}

bool decode_pass(const ParsedPng& png, const Pass& pass, Inflater& data, uint8_t* rgba) {
    const Header& header = png.header;
    const size_t size = pass.row_bytes(header);
    // Fresh for each pass, so that a first row is not predicted from another pass. The first row
    // uses previous before anything is written to it, so it must come zeroed from try_allocate().
    Bytes current, previous;
    if (!try_allocate(current, size) || !try_allocate(previous, size)) return false;

    const RowConverter converter(png);
    for (uint32_t row = 0; row < pass.rows(header); ++row) {
        const uint8_t* stored = data.read_exact(1 + size);
        const size_t y = pass.y_start + row * pass.y_step;
        uint8_t* first_pixel = rgba + (y * header.width + pass.x_start) * kRgbaBytes;
        if (!stored ||
            !unfilter_row_to(Filter{stored[0]}, current.data(), stored + 1, previous.data(), size,
                             bits_per_pixel(header) / 8) ||
            !converter.convert(current.data(), pass.columns(header), first_pixel, pass.x_step * kRgbaBytes)) {
            return false;
        }
        // The finished row becomes the one above, and the older buffer is overwritten next.
        current.swap(previous);
    }
    return true;
}

}  // namespace

bool load_memory(const uint8_t* data, size_t size, Image& out) {
    out = {};
    ParsedPng png;
    if (!data || !parse_chunks({data, size}, png)) return false;
    const Header& header = png.header;
    if (!rgba_image_fits(header.width, header.height)) return false;

    Inflater inflater;
    Bytes rgba;
    if (!inflater.start(png.idat, filtered_size(header)) ||
        !try_allocate(rgba, uint64_t{header.width} * header.height * kRgbaBytes)) {
        return false;
    }
    // All passes draw on the same inflated data, so they must run in the order in which the file
    // stores them.
    for (const Pass& pass : passes_of(header)) {
        if (!decode_pass(png, pass, inflater, rgba.data())) return false;
    }
    out = {header.width, header.height, move(rgba)};
    return true;
}

}  // namespace ek::png
