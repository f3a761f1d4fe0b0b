// Reading and writing the fields of binary formats.
#pragma once

#include "runtime/base/memory.h"

namespace ek {

// Unchecked access to an integer or float at any alignment, for records of a known size.
template <class T>
T load_le(const void* from) noexcept {
    T value;
    __builtin_memcpy(&value, from, sizeof(T));
    return value;
}

template <class T>
void store_le(void* to, T value) noexcept {
    __builtin_memcpy(to, &value, sizeof(T));
}

template <class T>
T byte_swapped(T value) noexcept {
    if constexpr (sizeof(T) == 2) return __builtin_bit_cast(T, __builtin_bswap16(load_le<uint16_t>(&value)));
    if constexpr (sizeof(T) == 4) return __builtin_bit_cast(T, __builtin_bswap32(load_le<uint32_t>(&value)));
    if constexpr (sizeof(T) == 8) return __builtin_bit_cast(T, __builtin_bswap64(load_le<uint64_t>(&value)));
    return value;
}

template <class T>
T load_be(const void* from) noexcept {
    return byte_swapped(load_le<T>(from));
}

template <class T>
void store_be(void* to, T value) noexcept {
    store_le(to, byte_swapped(value));
}

// A cursor over bytes that cannot be trusted. A read past the end gives zero and fails the reader for
// good, so a parser may read a whole record and ask `ok()` once.
class ByteReader {
public:
    constexpr ByteReader() noexcept = default;
    ByteReader(const void* data, size_t size) noexcept
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}

    bool ok() const noexcept { return ok_; }
    const uint8_t* data() const noexcept { return data_; }
    size_t size() const noexcept { return size_; }
    size_t position() const noexcept { return position_; }
    size_t remaining() const noexcept { return size_ - position_; }
    bool at_end() const noexcept { return position_ == size_; }

    bool fail() noexcept {
        position_ = size_;
        return ok_ = false;
    }

    bool skip(uint64_t count) noexcept {
        if (count > remaining()) return fail();
        position_ += static_cast<size_t>(count);
        return ok_;
    }

    bool seek(uint64_t position) noexcept {
        if (!ok_ || position > size_) return fail();
        position_ = static_cast<size_t>(position);
        return true;
    }

    // The next `count` bytes in place, or null.
    const uint8_t* take(uint64_t count) noexcept {
        const uint8_t* bytes = data_ + position_;
        return skip(count) ? bytes : nullptr;
    }

    // A reader of [offset, offset + count), counted from the start; a failed one if that is not all there.
    ByteReader slice(uint64_t offset, uint64_t count) const noexcept {
        ByteReader part;
        if (ok_ && offset <= size_ && count <= size_ - offset) {
            part = ByteReader(data_ + offset, static_cast<size_t>(count));
        } else {
            part.fail();
        }
        return part;
    }

    template <class T>
    T read_le() noexcept {
        const uint8_t* bytes = take(sizeof(T));
        return bytes ? load_le<T>(bytes) : T{};
    }

    template <class T>
    T read_be() noexcept {
        return byte_swapped(read_le<T>());
    }

    uint8_t read_u8() noexcept { return read_le<uint8_t>(); }

    // Seven bits a byte, lowest first; the top bit says that more follow.
    uint64_t read_uleb128() noexcept {
        uint64_t value = 0;
        for (unsigned shift = 0; shift < 64; shift += 7) {
            const uint8_t byte = read_u8();
            value |= uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80)) return value;
        }
        fail();
        return 0;
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t position_ = 0;
    bool ok_ = true;
};

// Appends fields to a growing container of bytes: an `ek::vector` or an `ek::string`. When memory runs
// out the writer fails for good and appends nothing more.
template <class Bytes>
class ByteWriter {
public:
    explicit ByteWriter(Bytes& out) noexcept : out_(out) {}

    bool ok() const noexcept { return ok_; }
    size_t position() const noexcept { return out_.size(); }

    void write_bytes(const void* data, size_t count) noexcept {
        const size_t at = out_.size();
        ok_ = ok_ && count <= SIZE_MAX - at && out_.try_resize(at + count);
        if (ok_) ek::memmove(out_.data() + at, data, count);
    }

    template <class T>
    void write_le(T value) noexcept {
        write_bytes(&value, sizeof(T));
    }

    template <class T>
    void write_be(T value) noexcept {
        write_le(byte_swapped(value));
    }

    void write_u8(uint8_t value) noexcept { write_le(value); }

private:
    Bytes& out_;
    bool ok_ = true;
};

}  // namespace ek
