// The string library. Strings are bytes, and scripts count their positions from 1.

#include "lua/library/builtin.h"
#include "lua/values/iterator.h"
#include "lua/values/operators.h"
#include "runtime/base/byte_cursor.h"
#include "runtime/base/ctype.h"
#include "runtime/base/digits.h"

namespace eskarn::lua {
namespace {

MultiValue substring(const NativeCall& call) {
    const ek::string_view text = call.requireString(0);
    const auto length = static_cast<long long>(text.size());
    const auto fromStart = [&](long long position) {
        return position < 0 ? position + length + 1 : position;
    };
    const long long first = ek::max(fromStart(call.requireInteger(1, IntegerReading::Position)), 1LL);
    const long long last =
        call.has(2) ? ek::min(fromStart(call.requireInteger(2, IntegerReading::Position)), length) : length;
    return makeText(last < first ? ek::string_view() : text.substr(first - 1, last - first + 1));
}

// The captures, or the whole match when the pattern has none.
MultiValue capturedTexts(const PatternMatch& match) {
    if (match.captures.empty()) return makeText(match.text);
    MultiValue texts;
    for (const ek::string_view capture : match.captures) texts.push(makeText(capture));
    return texts;
}

// The search of find and match, whose arguments are (subject, pattern, init, plain).
bool search(const NativeCall& call, PatternMatch& match) {
    const ek::string_view subject = call.requireString(0);
    const ek::string_view pattern = call.requireString(1);
    const size_t start = call.startOffset(2);
    if (call[3].isTruthy()) return findPlainText(subject, pattern, start, match);
    return findPattern(subject, call.vm.patterns.compile(pattern), start, match);
}

MultiValue find(const NativeCall& call) {
    PatternMatch match;
    if (!search(call, match)) return Value();
    MultiValue results{Value::makeCount(match.start + 1), Value::makeCount(match.end())};
    for (const ek::string_view capture : match.captures) results.push(makeText(capture));
    return results;
}

MultiValue matchOnce(const NativeCall& call) {
    PatternMatch match;
    return search(call, match) ? capturedTexts(match) : MultiValue(Value());
}

// Visits every match of the arguments (subject, pattern). After an empty match the search moves on a byte.
template <class Visitor>
void forEachMatch(const NativeCall& call, Visitor visit) {
    const ek::string_view subject = call.requireString(0);
    const ek::regex& pattern = call.vm.patterns.compile(call.requireString(1));
    PatternMatch match;
    for (size_t cursor = 0; findPattern(subject, pattern, cursor, match);
         cursor = match.end() + match.text.empty()) {
        visit(match);
    }
}

MultiValue matchAll(const NativeCall& call) {
    ek::vector<MultiValue> results;
    forEachMatch(call, [&](const PatternMatch& match) {
        if (!results.try_push_back(capturedTexts(match))) failOutOfMemory("listing matches");
    });
    return makePreparedIterator(ek::move(results));
}

// The replacement is plain text: "%" means nothing in it.
MultiValue substitute(const NativeCall& call) {
    const ek::string_view subject = call.requireString(0);
    const TextOf replacement(call[2]);
    Value output("");
    size_t copied = 0;
    size_t count = 0;
    forEachMatch(call, [&](const PatternMatch& match) {
        appendText(output.string(), subject.substr(copied, match.start - copied));
        appendText(output.string(), replacement);
        copied = match.end();
        ++count;
    });
    appendText(output.string(), subject.substr(copied));
    return {output, Value::makeCount(count)};
}

// A string argument of %s is copied straight from where it lies.
void appendFormatted(ek::shared_string& output, const NativeCall& call, char conversion, const Value& value) {
    switch (conversion) {
        case 'd':
        case 'i':
            if (!value.isNumber()) call.fail("integer format expects a number");
            return appendText(output, ek::to_string(value.asInteger()));
        case 'f':
            if (!value.isNumber()) call.fail("float format expects a number");
            return appendText(output, ek::to_string(value.asFloat()));
        case 's': return appendText(output, TextOf(value));
        default: call.fail(ek::string("unsupported format token %") + conversion);
    }
}

MultiValue format(const NativeCall& call) {
    const ek::string_view layout = call.requireString(0);
    Value output("");
    size_t nextArgument = 1;
    for (size_t i = 0; i < layout.size(); ++i) {
        const bool isToken = layout[i] == '%';
        if (isToken && ++i == layout.size()) call.fail("unterminated format token");
        if (!isToken || layout[i] == '%') {
            appendText(output.string(), layout.substr(i, 1));
            continue;
        }
        if (!call.has(nextArgument)) call.fail("missing format argument");
        appendFormatted(output.string(), call, layout[i], call[nextArgument++]);
    }
    return output;
}

// The whole result is made room for first, so that a count too large fails before any copying.
MultiValue repeat(const NativeCall& call) {
    constexpr char kRepeating[] = "repeating a string";
    const ek::string_view piece = call.requireString(0);
    const long long count = call.requireInteger(1, IntegerReading::Position);
    Value result("");
    if (count <= 0 || piece.empty()) return result;

    ek::shared_string& text = result.string();
    size_t size;
    if (!ek::checked_multiply(static_cast<unsigned long long>(count), piece.size(), size) ||
        !text.try_reserve(size)) {
        failOutOfMemory(kRepeating);
    }
    text.append(piece);
    while (text.size() < size) text.append(text.view().substr(0, size - text.size()));
    return result;
}

// Checks the digits after an "I" and returns where they end.
const char* requireFieldWidth(const NativeCall& call, const char* digits, const char* end) {
    const ek::DigitRun width = ek::read_digits(digits, end, 10);
    if (width.wrapped || width.value != sizeof(uint32_t))
        call.fail("EskarnLua only supports string.unpack I4 fields");
    return width.end;
}

MultiValue unpack(const NativeCall& call) {
    const ek::string_view layout = call.requireString(0);
    const ek::string_view data = call.requireString(1);
    size_t offset = call.startOffset(2);
    bool isBigEndian = false;
    MultiValue results;
    for (const char* cursor = layout.begin(); cursor != layout.end();) {
        const char item = *cursor++;
        if (item == '<' || item == '>') {
            isBigEndian = item == '>';
        } else if (item == 'I') {
            cursor = requireFieldWidth(call, cursor, layout.end());
            if (offset + sizeof(uint32_t) > data.size())
                call.fail("string.unpack ran past the end of the buffer");
            const char* field = data.data() + offset;
            results.push(Value::makeInteger(isBigEndian ? ek::load_be<uint32_t>(field)
                                                        : ek::load_le<uint32_t>(field)));
            offset += sizeof(uint32_t);
        } else if (!isspace(item)) {
            call.fail("unsupported string.unpack format");
        }
    }
    results.push(Value::makeCount(offset + 1));
    return results;
}

constexpr Builtin kBuiltins[] = {
    {"string.sub", 2, 3, substring},   {"string.find", 2, 4, find},
    {"string.match", 2, 3, matchOnce}, {"string.gmatch", 2, 2, matchAll},
    {"string.gsub", 3, 3, substitute}, {"string.format", 1, kAnyNumber, format},
    {"string.rep", 2, 2, repeat},      {"string.unpack", 2, 3, unpack},
};

}  // namespace

constexpr BuiltinList kStringLibrary = kBuiltins;

}  // namespace eskarn::lua
