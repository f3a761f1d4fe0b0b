// A table is a header, a (landing pad, first action) pair for each call site, the chains of actions,
// and the types that the catch clauses name, which are indexed backward from their end.
#include "runtime/abi/call_site_table.h"

#include "runtime/base/byte_cursor.h"

namespace ek::abi {
namespace {

// How the header says that something is stored. The build has no position-independent code.
constexpr uint8_t kEncodingPointer = 0x00;
constexpr uint8_t kEncodingUnsigned32 = 0x03;
constexpr uint8_t kEncodingOmitted = 0xFF;

constexpr int kLongestActionChain = 64;

// The table is the compiler's own and does not say how long it is.
ByteReader reader_at(const uint8_t* position) noexcept {
    return ByteReader(position, PTRDIFF_MAX);
}

const uint8_t* position_of(const ByteReader& reader) noexcept {
    return reader.data() + reader.position();
}

int32_t read_sleb128(ByteReader& reader) noexcept {
    const size_t start = reader.position();
    const uint64_t bits = reader.read_uleb128();
    const size_t unused = 64 - 7 * (reader.position() - start);
    return static_cast<int32_t>(static_cast<int64_t>(bits << unused) >> unused);
}

struct CatchTypes {
    uint8_t encoding;
    const uint8_t* end;

    // Null stands for `catch (...)`.
    const std::type_info* operator[](int32_t selector) const noexcept {
        if (encoding == kEncodingPointer)
            return load_le<const std::type_info*>(end - selector * sizeof(void*));
        if (encoding != kEncodingUnsigned32) std::terminate();
        const uintptr_t address = load_le<uint32_t>(end - selector * sizeof(uint32_t));
        return reinterpret_cast<const std::type_info*>(address);
    }
};

int32_t matching_selector(const uint8_t* action, CatchTypes types, const std::type_info* thrown) noexcept {
    for (int followed = 0; followed < kLongestActionChain; ++followed) {
        ByteReader reader = reader_at(action);
        // 0 marks a cleanup and a negative number a list of allowed exceptions; neither catches.
        const int32_t selector = read_sleb128(reader);
        if (selector > 0 && (!types[selector] || type_matches(thrown, *types[selector]))) return selector;

        action = position_of(reader);
        const int32_t distance_to_next = read_sleb128(reader);
        if (distance_to_next == 0) break;
        action += distance_to_next;
    }
    return 0;
}

}  // namespace

Landing find_landing(const uint8_t* table, int32_t call_site, const std::type_info* thrown) noexcept {
    if (!table || call_site <= 0) return {};

    ByteReader reader = reader_at(table);
    reader.skip(1);  // the base of the landing pads, always omitted
    CatchTypes types{reader.read_u8(), nullptr};
    if (types.encoding != kEncodingOmitted) {
        const uint64_t distance = reader.read_uleb128();
        types.end = position_of(reader) + distance;
    }
    reader.skip(1);  // the encoding of the call sites, always ULEB128
    const uint64_t call_sites_size = reader.read_uleb128();
    ByteReader call_sites = reader.slice(reader.position(), call_sites_size);

    uint64_t pad = 0, action = 0;
    for (int32_t number = 1; number <= call_site; ++number) {
        pad = call_sites.read_uleb128();
        action = call_sites.read_uleb128();
    }
    if (!call_sites.ok()) return {};

    const uint8_t* actions = position_of(reader) + call_sites_size;
    return {true, static_cast<uint32_t>(pad),
            action ? matching_selector(actions + action - 1, types, thrown) : 0};
}

}  // namespace ek::abi
