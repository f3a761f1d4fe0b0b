// Loading a Type 1 font: its clear text holds the box and the encoding, its encrypted section the glyphs.
#include "kernel/media/font/type1.h"

#include "kernel/media/font/rasterizer.h"
#include "kernel/media/font/type1_interpreter.h"
#include "kernel/media/font/type1_scanner.h"

namespace ek::font {
namespace {

// Loads a Type 1 font and draws its characters. The file is split into clear text and a private
// section, by binary segments or by searching the text and decoding hexadecimal digits. The box
// and encoding come from the clear text; the private section is decrypted as a whole, then each
// subroutine and charstring in it once more. To draw, rasterize goes from character code to glyph
// name, from name to charstring, and runs that in a Type1Interpreter.
constexpr uint8_t kSegmentMarker = 0x80;
// The marker, a type byte and a 32-bit length.
constexpr size_t kSegmentHeadSize = 6;
enum SegmentType { kClearSegment = 1, kEncryptedSegment = 2, kEndSegment = 3 };

// The format's published keys; the encryption only ever kept honest people out.
constexpr uint16_t kPrivateSectionKey = 55665;
constexpr uint16_t kCharstringKey = 4330;
constexpr size_t kPrivateSectionLeadIn = 4;

// The list of subroutines grows to the highest index seen, so this bounds what a single entry can
// make it allocate.
constexpr int32_t kMaxSubroutineIndex = 65535;
constexpr char kMissingGlyph[] = ".notdef";

// A view without a copy; the bytes must outlive the text and whatever is cut from it.
string_view as_text(ByteSpan bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

ByteSpan as_bytes(string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// In place; the first `lead_in` bytes only stir the key and are dropped.
void decrypt(Bytes& bytes, uint16_t key, size_t lead_in) {
    size_t kept = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Saved first because the next key depends on the encrypted byte, which the line below may
        // overwrite. Since `kept` never passes `i`, no unread byte is lost.
        const uint8_t cipher = bytes[i];
        // The shift binds tighter than the exclusive or, so the key's high byte is used: with key
        // 0x10EA, 0x35 becomes 0x25.
        if (i >= lead_in) bytes[kept++] = cipher ^ key >> 8;
        // Runs for the dropped bytes too. The unsigned factor matters, as the product can exceed a
        // signed 32-bit integer; the result is then cut to 16 bits.
        key = (cipher + key) * 52845u + 22719;
    }
    bytes.truncate(kept);
}

bool split_segmented_file(ByteReader file, Bytes& clear, Bytes& encrypted) {
    // Segments of the same type are joined in file order. Fewer than six bytes at the end, such as
    // a lone end marker, also finish the loop.
    while (file.remaining() >= kSegmentHeadSize && file.read_u8() == kSegmentMarker) {
        const uint8_t type = file.read_u8();
        // Must come before the length is read, because an end segment has none.
        if (type == kEndSegment) break;
        const uint32_t length = file.read_le<uint32_t>();
        const ByteSpan data(file.take(length), length);
        if (!file.ok()) return false;
        if (type == kClearSegment && !try_append(clear, data)) return false;
        if (type == kEncryptedSegment && !try_append(encrypted, data)) return false;
    }
    return !clear.empty();
}

// Anything but a hexadecimal digit is passed over, and so is an odd last digit.
bool decode_hex(string_view text, Bytes& out) {
    // Two digits make a byte, so this is enough room for the pushes below.
    if (!out.try_reserve(text.size() / 2)) return false;
    uint32_t digits = 0;
    bool byte_complete = true;
    for (char c : text) {
        if (!isxdigit(c)) continue;
        // Earlier digits move up and only the lowest eight bits are kept: "4A6F" gives 0x4A after
        // two digits and 0x6F after four.
        digits = digits << 4 | (isdigit(c) ? c - '0' : tolower(c) - 'a' + 10);
        byte_complete = !byte_complete;
        if (byte_complete) out.push_back(digits & 0xFF);
    }
    return true;
}

bool split_text_file(string_view file, Bytes& clear, Bytes& encrypted) {
    TextScanner text(file);
    if (!text.skip_past("currentfile eexec")) return false;
    text.take_while([](char c) { return c != '\r' && c != '\n'; });
    // The digits are cut off at "cleartomark", whose own c, e and a would otherwise be decoded.
    const string_view rest = text.rest();
    return try_append(clear, as_bytes(file.substr(0, text.position()))) &&
           decode_hex(rest.substr(0, rest.find("cleartomark")), encrypted);
}

// "<size> RD ", which announces that many bytes of binary data.
bool read_binary_head(TextScanner& text, int32_t& size) {
    // A negative size is refused here, before callers convert it to an unsigned one.
    if (!text.parse_ascii_int(size) || size < 0) return false;
    text.skip_spaces();
    if (!text.accept("RD")) return false;
    // Only one separator is taken, because the binary data may itself begin with a byte that looks
    // like a space.
    if (!text.rest().empty() && isspace(text.rest().front())) text.take(1);
    return true;
}

}  // namespace

bool Type1Backend::recognizes(ByteSpan bytes) {
    return !bytes.empty() && (bytes[0] == kSegmentMarker || bytes[0] == '%');
}

bool Type1Backend::load(ByteSpan bytes) {
    if (!recognizes(bytes)) return false;
    const bool split = bytes[0] == kSegmentMarker
                           ? split_segmented_file({bytes.data(), bytes.size()}, clear_text_, private_section_)
                           : split_text_file(as_text(bytes), clear_text_, private_section_);
    if (!split) return false;
    // Neither the box nor the encoding is required. Without a readable box the default ascender
    // and descender stay.
    read_font_box(TextScanner(as_text(clear_text_)));
    read_encoding(TextScanner(as_text(clear_text_)));
    // Has to happen before any name is taken from this section, since the names are views of the
    // decrypted bytes.
    decrypt(private_section_, kPrivateSectionKey, kPrivateSectionLeadIn);
    return !private_section_.empty() && read_private_section(as_text(private_section_));
}

// "/FontBBox {left bottom right top}"
void Type1Backend::read_font_box(TextScanner text) {
    text.skip_past("/FontBBox");
    text.take_while([](char c) { return c != '{' && c != '['; });
    text.take(1);
    double left, bottom, right, top;
    // Left and right are read only to reach the other two. Nothing is stored unless all four
    // parse; "{-100 -250 1100 900}" gives an ascender of 900 and a descender of 250.
    if (text.parse_ascii_double(left) && text.parse_ascii_double(bottom) && text.parse_ascii_double(right) &&
        text.parse_ascii_double(top)) {
        ascender_ = max(top, 0.0);
        descender_ = max(-bottom, 0.0);
    }
}

// "dup <code> /<name> put"
void Type1Backend::read_encoding(TextScanner text) {
    while (text.skip_past("dup")) {
        int32_t code;
        // As an unsigned number a negative code becomes very large, so one comparison rejects both
        // ends.
        if (!text.parse_ascii_int(code) || static_cast<uint32_t>(code) >= encoding_.size()) continue;
        text.skip_spaces();
        if (!text.accept("/")) continue;
        // "dup 65 /A put" names character 65 "A". If a code occurs twice, the later name stays.
        const string_view name = text.take_while([](char c) { return !isspace(c); });
        if (!name.empty()) encoding_[code] = name;
    }
}

bool Type1Backend::read_private_section(string_view section) {
    // Three scanners over the same text let each search start from the beginning. The setting is
    // read first because decrypting any charstring depends on it.
    TextScanner setting(section), subroutines(section), charstrings(section);
    if (setting.skip_past("/lenIV")) setting.parse_ascii_int(len_iv_);
    return subroutines.skip_past("/Subrs") && charstrings.skip_past("/CharStrings") &&
           subroutines.position() < charstrings.position() &&
           read_subroutines(subroutines, charstrings.position()) && read_charstrings(charstrings);
}

// "dup <index> <size> RD <data>"
bool Type1Backend::read_subroutines(TextScanner text, size_t end) {
    // The limit keeps a chance "dup" among the glyphs from being read as a subroutine.
    while (text.skip_past("dup") && text.position() < end) {
        int32_t index, size;
        if (!text.parse_ascii_int(index) || !read_binary_head(text, size)) continue;
        Bytes code;
        // The data is consumed before a negative index is skipped, so the search does not resume
        // inside binary bytes.
        if (index > kMaxSubroutineIndex || !decrypt_charstring(text, size, code)) return false;
        if (index < 0) continue;
        // Indices may come in any order: 5 in an empty list makes six entries, the first five
        // empty until they are filled.
        if (!subrs_.try_resize(max<size_t>(subrs_.size(), index + 1))) return false;
        subrs_[index] = move(code);
    }
    return true;
}

// "/<name> <size> RD <data>"
bool Type1Backend::read_charstrings(TextScanner text) {
    while (text.skip_past("/")) {
        // Stopping at a slash as well lets the next search start with the name that follows it.
        const string_view name = text.take_while([](char c) { return c != '/' && !isspace(c); });
        int32_t size;
        // Names that are not followed by a size and binary data are passed over.
        if (name.empty() || !read_binary_head(text, size)) continue;
        Bytes code;
        if (!decrypt_charstring(text, size, code) || !charstrings_.try_reserve(charstrings_.size() + 1))
            return false;
        charstrings_[name] = move(code);
    }
    return !charstrings_.empty();
}

bool Type1Backend::decrypt_charstring(TextScanner& text, size_t size, Bytes& out) const {
    const string_view data = text.take(size);
    if (data.size() != size || !try_append(out, as_bytes(data))) return false;
    decrypt(out, kCharstringKey, max(len_iv_, 0));
    return true;
}

GlyphBitmap Type1Backend::rasterize(uint32_t code_point, double scale) const {
    // The code point indexes the font's own encoding directly, with no translation from Unicode.
    // From 256 up, the missing glyph is used.
    const Bytes* charstring =
        code_point < encoding_.size() ? charstrings_.get(encoding_[code_point]) : nullptr;
    if (!charstring) charstring = charstrings_.get(string_view(kMissingGlyph));
    if (!charstring) return {};

    Type1Interpreter interpreter(subrs_, scale);
    if (!interpreter.execute(*charstring, 0)) return GlyphBitmap::blank(interpreter.advance());
    GlyphBitmap glyph = rasterize_outline(interpreter.outline(), interpreter.advance());
    crop_to_ink(glyph);
    return glyph;
}

}  // namespace ek::font
