// The `string` and `utf8` members that need no pattern. Positions count bytes from 1.
#include "runtime/base/checked.h"
#include "runtime/base/ctype.h"
#include "script/builtins/builtins.h"

namespace eskarn::script {
namespace {

// The first argument, which must be a string, of a call with this many arguments.
ek::string_view subjectOf(Arguments args, size_t least, size_t most, const char* usage) {
    require(countBetween(args, least, most) && args[0].isString(), usage);
    return args[0].text();
}

// A negative position counts from the end, and whatever lies outside the text is left out.
ek::string_view slice(ek::string_view text, int first, int last) {
    const auto length = static_cast<int>(text.size());
    first = ek::max(first < 0 ? length + first + 1 : first, 1);
    last = last < 0 ? length + last + 1 : last;
    if (last < first) return {};
    return text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

Variable mapBytes(ek::string_view original, int (*map)(int)) {
    ek::string text;
    appendText(text, original);
    for (char& byte : text) byte = static_cast<char>(map(byte));
    return stringValue(text);
}

Variable byteValue(char byte) {
    return Variable(int{static_cast<uint8_t>(byte)});
}

// The part of its subject that a call of string.byte names.
ek::string_view chosenBytes(Arguments args) {
    const auto text = subjectOf(args, 1, SIZE_MAX, "string['byte'](s[, i[, j]]) requires a string");
    if (text.empty()) return {};
    const int first = positionArgument(args, 1, 1);
    return slice(text, first, positionArgument(args, 2, first));
}

class ByteStream final : public ResultStream {
public:
    explicit ByteStream(Arguments args) : rest_(chosenBytes(args)), subject_(args[0]) {}

    bool next(Variable& result) override {
        if (rest_.empty()) return false;
        result = byteValue(rest_[0]);
        rest_.remove_prefix(1);
        return true;
    }

private:
    ek::string_view rest_;
    const Variable subject_;  // keeps those bytes as they are, whatever the loop does to its variable
};

// Nothing is validated: every byte but a continuation byte starts a code point.
bool startsCodePoint(char byte) {
    return (byte & 0xC0) != 0x80;
}

}  // namespace

Variable stringLenFunction(EskarnScript&, Arguments args) {
    return sizeValue(subjectOf(args, 1, 1, "string['len'](s) requires exactly 1 string argument").size());
}

Variable upperFunction(EskarnScript&, Arguments args) {
    return mapBytes(subjectOf(args, 1, 1, "string['upper'](s) requires exactly 1 string argument"), toupper);
}

Variable lowerFunction(EskarnScript&, Arguments args) {
    return mapBytes(subjectOf(args, 1, 1, "string['lower'](s) requires exactly 1 string argument"), tolower);
}

Variable subFunction(EskarnScript&, Arguments args) {
    const auto text =
        subjectOf(args, 2, 3, "string['sub'](s, i[, j]) requires a string and 1-2 numeric indices");
    const int first = toIntClamped(args[1]);
    const int last = positionArgument(args, 2, 0);
    return stringValue(slice(text, first, last == 0 ? -1 : last));
}

Variable byteFunction(EskarnScript&, Arguments args) {
    const ek::string_view bytes = chosenBytes(args);
    if (bytes.size() <= 1) return bytes.empty() ? Variable() : byteValue(bytes[0]);

    ek::vector<Variable> values = listWithRoomFor(bytes.size());
    for (const char byte : bytes) values.push_back(byteValue(byte));
    return Variable::makeMulti(ek::move(values));
}

ek::unique_ptr<ResultStream> openByteStream(EskarnScript&, Arguments args) {
    return ek::make_unique<ByteStream>(args);
}

Variable charFunction(EskarnScript&, Arguments args) {
    ek::string text;
    for (const Variable& code : args) text += static_cast<char>(toInt(code));
    return stringValue(text);
}

Variable repFunction(EskarnScript&, Arguments args) {
    constexpr const char* kOutOfMemory = "out of memory while repeating a string";
    const auto piece =
        subjectOf(args, 2, 3, "string['rep'](s, n[, sep]) requires a string, count, and optional separator");
    const int count = toIntClamped(args[1]);
    const ek::string separator = textArgument(args, 2);
    if (count <= 0) return Variable("");

    int length = 0;
    ek::string text;
    require(ek::checked_multiply(piece.size() + separator.size(), count, length) &&
                text.try_reserve(static_cast<size_t>(length)),
            kOutOfMemory);
    const size_t wanted = static_cast<size_t>(length) - separator.size();
    text.append(piece).append(separator);
    while (text.size() < wanted) text.append(text, 0, wanted - text.size());

    ek::shared_string result;
    require(result.try_assign(text.view().substr(0, wanted)), kOutOfMemory);
    return Variable(ek::move(result));
}

Variable utf8LenFunction(EskarnScript&, Arguments args) {
    int count = 0;
    for (const char byte : subjectOf(args, 1, 1, "utf8['len'](s) requires exactly 1 string argument")) {
        if (startsCodePoint(byte)) ++count;
    }
    return Variable(count);
}

Variable utf8OffsetFunction(EskarnScript&, Arguments args) {
    const auto text =
        subjectOf(args, 2, 3, "utf8['offset'](s, n[, i]) requires a string and a codepoint index");
    int remaining = toIntClamped(args[1]);
    const int first = ek::max(positionArgument(args, 2, 1), 1);
    for (auto at = static_cast<size_t>(first - 1); at < text.size() && remaining > 0; ++at) {
        if (startsCodePoint(text[at]) && --remaining == 0) return sizeValue(at + 1);
    }
    return Variable();
}

}  // namespace eskarn::script
