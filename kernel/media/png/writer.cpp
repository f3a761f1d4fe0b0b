// The PNG writer. It filters the rows but stores them uncompressed, so it needs no compressor.
#include "kernel/media/png/chunks.h"
#include "kernel/media/png/filters.h"
#include "kernel/media/png/inflater.h"
#include "kernel/media/png/png.h"
#include "runtime/base/crc32.h"
#include "runtime/base/file.h"

namespace ek::png {
namespace {

constexpr uint16_t kZlibHeader = 0x7801;
constexpr size_t kMaxStoredBlock = 65535;
constexpr size_t kMaxDataChunk = 0x40000;

struct RawRow {
    const uint8_t* bytes;
    const uint8_t* above;  // null in the first row
    size_t size;

    uint8_t filtered(Filter filter, size_t i) const {
        if (filter == Filter::kUp) return bytes[i] - above[i];
        return filter == Filter::kSub && i >= kRgbaBytes ? bytes[i] - bytes[i - kRgbaBytes] : bytes[i];
    }

    // The usual guess at what would compress best: the smallest differences.
    uint64_t cost(Filter filter) const {
        uint64_t sum = 0;
        for (size_t i = 0; i < size; ++i) {
            const int byte = filtered(filter, i);
            sum += min(byte, 256 - byte);
        }
        return sum;
    }

    Filter best_filter() const {
        const uint64_t plain = cost(Filter::kNone);
        const uint64_t sub = cost(Filter::kSub);
        if (above && cost(Filter::kUp) < min(plain, sub)) return Filter::kUp;
        return sub < plain ? Filter::kSub : Filter::kNone;
    }
};

bool filter_image(const uint8_t* rgba, size_t width, size_t height, Bytes& out) {
    if (!try_allocate(out, (uint64_t{width} * kRgbaBytes + 1) * height)) return false;
    uint8_t* next = out.data();
    RawRow row = {rgba, nullptr, width * kRgbaBytes};
    for (size_t y = 0; y < height; ++y, row.above = row.bytes, row.bytes += row.size) {
        const Filter filter = row.best_filter();
        *next++ = static_cast<uint8_t>(filter);
        for (size_t i = 0; i < row.size; ++i) *next++ = row.filtered(filter, i);
    }
    return true;
}

bool wrap_in_zlib(ByteSpan data, Bytes& out) {
    ByteWriter stream(out);
    stream.write_be(kZlibHeader);
    for (size_t done = 0; done < data.size(); done += kMaxStoredBlock) {
        const ByteSpan block = data.subspan(done, kMaxStoredBlock);
        stream.write_u8(block.end() == data.end());  // whether it is the last; block type 0
        stream.write_le<uint16_t>(block.size());
        stream.write_le<uint16_t>(~block.size());
        stream.write_bytes(block.data(), block.size());
    }
    stream.write_be(adler32_bytes(data.data(), data.size()));
    return stream.ok();
}

bool write_bytes(EKFSFile* file, const void* data, size_t size) {
    return size == 0 || ekfs_fwrite(data, 1, size, file) == size;
}

template <class T>
bool write_be(EKFSFile* file, T value) {
    value = byte_swapped(value);
    return write_bytes(file, &value, sizeof value);
}

bool write_chunk(EKFSFile* file, const char (&type)[5], ByteSpan data) {
    return write_be<uint32_t>(file, data.size()) && write_be(file, tag(type)) &&
           write_bytes(file, data.data(), data.size()) &&
           write_be(file, crc32(data.data(), data.size(), crc32(type, 4)));
}

bool write_file(EKFSFile* file, uint32_t width, uint32_t height, ByteSpan stream) {
    uint8_t header[kHeaderChunkSize] = {};
    store_be(header, width);
    store_be(header + 4, height);
    header[8] = 8;  // bits in a sample
    header[9] = static_cast<uint8_t>(ColorType::kRgba);
    if (!write_be(file, kSignature) || !write_chunk(file, "IHDR", header)) return false;
    for (size_t done = 0; done < stream.size(); done += kMaxDataChunk) {
        if (!write_chunk(file, "IDAT", stream.subspan(done, kMaxDataChunk))) return false;
    }
    return write_chunk(file, "IEND", {});
}

}  // namespace

bool save_rgba8_file(const char* path, const uint8_t* rgba, int width, int height) {
    if (!path || !rgba || width <= 0 || height <= 0) return false;
    Bytes filtered, stream;
    if (!filter_image(rgba, width, height, filtered) || !wrap_in_zlib(filtered, stream)) return false;

    EKFSFile* file = ekfs_fopen(path, "wb");
    if (!file) return false;
    const bool written = write_file(file, width, height, stream);
    return ekfs_fclose(file) == 0 && written;
}

}  // namespace ek::png
