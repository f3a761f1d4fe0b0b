// Slicing, formatting and measuring strings. Positions count bytes from 1, or from the end when negative.
#include "rosk/library/builtins.h"
#include "rosk/text.h"
#include "runtime/base/ctype.h"
#include "runtime/ek/algorithm.h"

namespace eskarn::ruby {
namespace {

// The bytes from `first` to `last`, both included, as far as the text has them.
ek::string_view slice(ek::string_view text, long long first, long long last) {
    const auto size = static_cast<long long>(text.size());
    // In a text of five bytes, -2 becomes -2 + 5 + 1 = 4; zero, and a position before the start,
    // is raised to 1.
    first = ek::max(first < 0 ? first + size + 1 : first, 1LL);
    last = ek::min(last < 0 ? last + size + 1 : last, size);
    // For "hello" from 2 to -2, last becomes 4 and substr(1, 3) gives "ell". Since last is at most
    // size, a first beyond the end makes the range empty before substr could see it.
    return first <= last ? text.substr(first - 1, last - first + 1) : ek::string_view();
}

RubyValue convertForFormat(char conversion, const RubyValue& value) {
    switch (conversion) {
        case 'd':
        case 'i': return value.asInteger();
        case 'f': return value.asFloat();
        case 's': return value;
        default: fail(ek::string("unsupported format token %") + conversion);
    }
}

}  // namespace

RubyValue builtinStringUpper(const BuiltinCall& call) {
    ek::string text = plainString(call.string(0));
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return stringValue(text);
}

RubyValue builtinStringSub(const BuiltinCall& call) {
    const ek::string_view text = call.string(0);
    const long long first = call.position(1);
    // Without an end, -1 stands for the last byte.
    return stringValue(slice(text, first, call.has(2) ? call.position(2) : -1));
}

RubyValue builtinStringByte(const BuiltinCall& call) {
    const ek::string_view text = call.string(0);
    const long long first = call.has(1) ? call.position(1) : 1;
    // Without an end the range is the one byte at first. Position 0 alone gives an empty array,
    // since slice raises the start to 1 but leaves the end at 0.
    const ek::string_view range = slice(text, first, call.has(2) ? call.position(2) : first);
    RubyValue::Array bytes;
    if (!bytes.try_reserve(range.size())) failOutOfMemory("listing bytes");
    for (unsigned char byte : range) bytes.emplace_back(int{byte});
    return bytes;
}

RubyValue builtinStringFormat(const BuiltinCall& call) {
    ek::string_view format = call.string(0);
    TextBuilder text;
    size_t nextValue = 1;
    for (size_t percent; (percent = format.find('%')) != ek::string_view::npos;) {
        text.add(format.substr(0, percent));
        if (percent + 1 == format.size()) fail("unterminated format token");
        const char conversion = format[percent + 1];
        // The format is cut past the token, and values go only to the builder, so a percent sign
        // inside an inserted value is not read as a token.
        format = format.substr(percent + 2);
        if (conversion == '%') {
            text.add("%");
        } else {
            if (!call.has(nextValue)) fail("missing argument for format string");
            text.addValue(convertForFormat(conversion, call.args[nextValue++]));
        }
    }
    text.add(format);
    return text.finish();
}

// Counts the bytes that do not continue a character; the text is not validated.
RubyValue builtinUtf8Len(const BuiltinCall& call) {
    size_t count = 0;
    // The two bytes C3 A9 make one character: C3 masks to C0 and is counted, A9 masks to 80 and is
    // not.
    for (unsigned char byte : call.string(0)) count += (byte & 0xC0) != 0x80;
    return countValue(count);
}

}  // namespace eskarn::ruby
