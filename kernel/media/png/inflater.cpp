// The zlib wrapper and DEFLATE's three kinds of block.
#include "kernel/media/png/inflater.h"

#include "kernel/media/png/huffman.h"

namespace ek::png {
namespace {

// Inflates a zlib stream into a buffer of exactly the size the caller expects. Inflater::start()
// joins the spans, checks the header, runs inflate_blocks() over what lies between header and
// trailer, and compares the Adler-32 sum before read_exact() can hand out anything. The blocks
// share one BitReader and one Window, so each block goes on where the last one stopped, and
// matches may reach back into earlier blocks. A failure anywhere abandons the whole stream.
constexpr size_t kZlibHeaderSize = 2;
constexpr size_t kZlibTrailerSize = 4;

// At best, two bits stand for a match of 258 bytes.
constexpr uint64_t kMaxExpansion = 4 * 258;

// In the order of the two-bit field that inflate_block() reads; 3 names no kind.
enum BlockType { kStored, kFixed, kDynamic };

constexpr uint32_t kEndOfBlock = 256;
constexpr uint32_t kFirstLengthSymbol = 257;
constexpr size_t kMaxDistanceSymbols = 32;

// A symbol stands for `base` plus the value of the extra bits that follow it.
struct Range {
    uint16_t base;
    uint8_t extra_bits;

    uint32_t read(BitReader& reader) const { return base + reader.read_bits(extra_bits); }
};

// Indexed from symbol 257: symbol 265 is entry 8, {11, 1}, and stands for 11 or 12.
constexpr Range kLengths[] = {
    {3, 0},  {4, 0},  {5, 0},  {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},  {11, 1},  {13, 1},
    {15, 1}, {17, 1}, {19, 2}, {23, 2},  {27, 2},  {31, 2},  {35, 3},  {43, 3},  {51, 3},  {59, 3},
    {67, 4}, {83, 4}, {99, 4}, {115, 4}, {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0},
};

constexpr Range kDistances[] = {
    {1, 0},     {2, 0},     {3, 0},     {4, 0},      {5, 1},      {7, 1},      {9, 2},     {13, 2},
    {17, 3},    {25, 3},    {33, 4},    {49, 4},     {65, 5},     {97, 5},     {129, 6},   {193, 6},
    {257, 7},   {385, 7},   {513, 8},   {769, 8},    {1025, 9},   {1537, 9},   {2049, 10}, {3073, 10},
    {4097, 11}, {6145, 11}, {8193, 12}, {12289, 12}, {16385, 13}, {24577, 13},
};

// In a list of code lengths, symbol 16 repeats the last length, and 17 and 18 are runs of zeros.
constexpr uint32_t kRepeatLast = 16;
constexpr Range kRepeats[] = {{3, 2}, {3, 3}, {11, 7}};
constexpr uint8_t kCodeLengthOrder[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct BlockCodes {
    HuffmanTable literals;  // and match lengths
    HuffmanTable distances;
};

constexpr BlockCodes make_fixed_codes() {
    BlockCodes codes;
    uint8_t lengths[HuffmanTable::kMaxSymbols] = {};
    // Symbols 286 and 287 stand for no length, but count here: without them the 9-bit codes, which
    // follow the 8-bit ones, would start too low.
    for (size_t i = 0; i < size(lengths); ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    codes.literals.build_huffman_table(lengths, size(lengths));
    for (uint8_t& length : lengths) length = 5;
    codes.distances.build_huffman_table(lengths, kMaxDistanceSymbols);
    return codes;
}

constexpr BlockCodes kFixedCodes = make_fixed_codes();

// A run that would pass the end of the list stops there.
bool read_code_lengths(BitReader& reader, const HuffmanTable& code, uint8_t* lengths, size_t count) {
    for (size_t filled = 0; filled < count;) {
        const uint32_t symbol = code.decode_symbol(reader);
        if (symbol == HuffmanTable::kNoSymbol || (symbol == kRepeatLast && filled == 0)) return false;
        if (symbol < kRepeatLast) {
            lengths[filled++] = symbol;
            continue;
        }
        const size_t run = min<size_t>(kRepeats[symbol - kRepeatLast].read(reader), count - filled);
        memset(lengths + filled, symbol == kRepeatLast ? lengths[filled - 1] : 0, run);
        filled += run;
    }
    // A failed reader gives zeros, and each turn fills at least one length or returns, so it is
    // enough to ask here.
    return reader.ok();
}

bool read_dynamic_codes(BitReader& reader, BlockCodes& codes) {
    // The largest counts, 257 + 31 = 288 and 1 + 31 = 32, fill the lengths array exactly, and 4 +
    // 15 = 19 is the size of kCodeLengthOrder.
    const size_t literal_count = kFirstLengthSymbol + reader.read_bits(5);
    const size_t distance_count = 1 + reader.read_bits(5);
    const size_t length_code_count = 4 + reader.read_bits(4);

    uint8_t length_code_lengths[size(kCodeLengthOrder)] = {};
    for (size_t i = 0; i < length_code_count; ++i)
        length_code_lengths[kCodeLengthOrder[i]] = reader.read_bits(3);

    HuffmanTable length_code;
    uint8_t lengths[HuffmanTable::kMaxSymbols + kMaxDistanceSymbols];
    return length_code.build_huffman_table(length_code_lengths, size(length_code_lengths)) &&
           read_code_lengths(reader, length_code, lengths, literal_count + distance_count) &&
           codes.literals.build_huffman_table(lengths, literal_count) &&
           codes.distances.build_huffman_table(lengths + literal_count, distance_count);
}

// The output so far is also the window that matches copy from.
struct Window {
    uint8_t* begin;
    uint8_t* next;
    uint8_t* end;

    size_t room() const { return end - next; }

    // A match may overlap its own result, which repeats the pattern.
    bool copy_match(size_t length, size_t distance) {
        constexpr size_t kWord = sizeof(uint64_t);
        if (distance > static_cast<size_t>(next - begin) || length > room()) return false;
        const uint8_t* from = next - distance;
        // Whole words may write up to 7 bytes past the match, so they need spare room; later
        // output overwrites the excess. A match of 10 bytes copies 16. A distance of at least 8
        // keeps the word being read clear of the word being written.
        if (distance >= kWord && length + kWord <= room()) {
            for (size_t i = 0; i < length; i += kWord) memcpy(next + i, from + i, kWord);
        } else {
            // With distance 2 and length 5, ab goes on as ababa: the later bytes are read from
            // those just written.
            for (size_t i = 0; i < length; ++i) next[i] = from[i];
        }
        next += length;
        return true;
    }
};

bool copy_stored_block(ByteReader& bytes, Window& window) {
    const uint16_t length = bytes.read_le<uint16_t>();
    const uint16_t complement = bytes.read_le<uint16_t>();
    const uint8_t* data = bytes.take(length);
    // Length 5 must come with the complement 0xFFFA.
    if (!data || (length ^ complement) != UINT16_MAX || length > window.room()) return false;
    memcpy(window.next, data, length);
    window.next += length;
    return true;
}

bool decode_compressed_block(BitReader& stream, const BlockCodes& codes, Window& output) {
    // Local copies can stay in registers; a byte stored through a pointer might change the originals.
    BitReader reader = stream;
    Window window = output;
    for (;;) {
        const uint32_t symbol = codes.literals.decode_symbol(reader);
        // Asked for each symbol, because the zeros of a failed reader could go on decoding as
        // literals. Extra bits missing from a match are noticed here on the next turn, after a
        // copy that stayed within the window.
        if (!reader.ok()) return false;
        if (symbol < kEndOfBlock) {
            if (window.room() == 0) return false;
            *window.next++ = symbol;
            continue;
        }
        if (symbol == kEndOfBlock) break;

        // Also refuses kNoSymbol and the unused symbols 286 and 287.
        if (symbol - kFirstLengthSymbol >= size(kLengths)) return false;
        // The stream holds the length's extra bits, the distance symbol and the distance's extra
        // bits in this order.
        const uint32_t length = kLengths[symbol - kFirstLengthSymbol].read(reader);
        const uint32_t distance_symbol = codes.distances.decode_symbol(reader);
        if (distance_symbol >= size(kDistances)) return false;
        if (!window.copy_match(length, kDistances[distance_symbol].read(reader))) return false;
    }
    stream = reader;
    output = window;
    return true;
}

bool inflate_block(BitReader& reader, Window& window) {
    switch (reader.read_bits(2)) {
        // whole_bytes() gives back the bytes that were buffered ahead, and the block reads from
        // the BitReader's own ByteReader, so bit reading resumes right behind it.
        case kStored: return copy_stored_block(reader.whole_bytes(), window);
        case kFixed: return decode_compressed_block(reader, kFixedCodes, window);
        case kDynamic: {
            BlockCodes codes;
            return read_dynamic_codes(reader, codes) && decode_compressed_block(reader, codes, window);
        }
        default: return false;
    }
}

// The data and the output must both be used up.
bool inflate_blocks(ByteReader data, Bytes& output) {
    BitReader reader(data);
    Window window = {output.begin(), output.begin(), output.end()};
    for (bool last = false; !last;) {
        last = reader.read_bits(1);
        if (!inflate_block(reader, window)) return false;
    }
    // Buffered bytes are handed back first, so at_end() sees them as unread. Only spare bits of
    // the last byte may be left over.
    return reader.whole_bytes().at_end() && window.room() == 0;
}

// The window size is of no interest, since the whole output is the window.
bool is_zlib_header(uint16_t header) {
    constexpr uint16_t kMethodMask = 0x0F00, kMethodDeflate = 0x0800, kPresetDictionary = 0x0020;
    // Read big-endian, a header of 0x789C passes: the method bits are 0x0800, the dictionary bit
    // is clear, and 0x789C = 30876 = 31 * 996.
    return (header & kMethodMask) == kMethodDeflate && !(header & kPresetDictionary) && header % 31 == 0;
}

bool join(span<const ByteSpan> spans, Bytes& joined) {
    // Codes may straddle two spans, so the decoder needs the bytes in one piece.
    size_t total = 0;
    for (const ByteSpan& part : spans) {
        if (!checked_add(total, part.size(), total)) return false;
    }
    if (!joined.try_reserve(total)) return false;
    for (const ByteSpan& part : spans) joined.insert(joined.end(), part.begin(), part.end());
    return true;
}

}  // namespace

uint32_t adler32_bytes(const uint8_t* data, size_t size) {
    constexpr uint32_t kModulus = 65521;
    constexpr size_t kLongestRun = 5552;  // before the sums could overflow
    uint32_t sum = 1, sum_of_sums = 0;
    for (size_t done = 0; done < size;) {
        for (const size_t run_end = done + min(size - done, kLongestRun); done < run_end; ++done) {
            sum += data[done];
            sum_of_sums += sum;
        }
        sum %= kModulus;
        sum_of_sums %= kModulus;
    }
    return sum_of_sums << 16 | sum;
}

bool Inflater::start(span<const ByteSpan> spans, uint64_t size) {
    // Dropped first, since it points into output_, which is replaced below; after a failure
    // nothing can be read.
    unread_ = {};
    Bytes input;
    if (!join(spans, input) || input.size() < kZlibHeaderSize + kZlibTrailerSize) return false;
    const ByteReader blocks(input.data() + kZlibHeaderSize,
                            input.size() - kZlibHeaderSize - kZlibTrailerSize);
    // Bounds the allocation by the input: 100 bytes of blocks allow at most 103200 bytes of
    // output.
    if (!is_zlib_header(load_be<uint16_t>(input.data())) || size > blocks.size() * kMaxExpansion)
        return false;

    if (!try_allocate(output_, size) || !inflate_blocks(blocks, output_)) return false;
    if (adler32_bytes(output_.data(), output_.size()) != load_be<uint32_t>(input.end() - kZlibTrailerSize))
        return false;
    unread_ = {output_.data(), output_.size()};
    return true;
}

}  // namespace ek::png
