// string.format: converts each argument as its specifier asks and leaves the layout to the runtime.
#include "runtime/base/format_specifier.h"
#include "script/builtins/builtins.h"

namespace eskarn::script {
namespace {

// Also makes room for the text in `out`, even with every byte escaped: the runtime's formatters cannot fail.
ek::string textToFormat(ek::string& out, const Variable& value) {
    ek::string text = value.toString();
    require(out.try_grow(out.size() + 2 * text.size()), kNoRoomForString);
    return text;
}

void appendFormatted(ek::string& out, ek::string_view specifier, const Variable& value) {
    constexpr const char* kValueFailed = "string['format']: failed to format value";
    const char conversion = specifier.back();
    if (specifier == "%d") {
        appendIntFast(out, toInt(value));
    } else if (conversion == 's') {
        const ek::string text = textToFormat(out, value);
        // This conversion ends a text at its first NUL.
        require(ek::format_specifier(out, specifier, text.c_str()) >= 0,
                "string['format']: failed to format string");
    } else if (conversion == 'q') {
        ek::append_quoted(out, textToFormat(out, value));
    } else if (ek::string_view("cdiouxX").contains(conversion)) {
        require(ek::format_specifier(out, specifier, toInt(value)) >= 0, kValueFailed);
    } else if (ek::string_view("eEfFgG").contains(conversion)) {
        require(ek::format_specifier(out, specifier, toDouble(value)) >= 0, kValueFailed);
    } else {
        fail("string['format']: unsupported specifier %", {&conversion, 1});
    }
}

}  // namespace

Variable formatFunction(EskarnScript&, Arguments args) {
    require(!args.empty() && args[0].isString(), "string['format'](format, ...) requires a format string");
    ek::string result;
    size_t nextArgument = 1;
    for (ek::string_view rest = args[0].text(); !rest.empty();) {
        const ek::string_view plain = rest.substr(0, rest.find('%'));
        appendText(result, plain);
        rest.remove_prefix(plain.size());
        if (rest.empty()) break;
        if (rest.starts_with("%%")) {
            appendText(result, "%");
            rest.remove_prefix(2);
            continue;
        }
        const ek::string_view specifier = rest.substr(0, ek::format_specifier_length(rest));
        require(!specifier.empty(), "string['format']: incomplete format specifier");
        if (nextArgument == args.size())
            fail("string['format']: missing argument for format specifier ", specifier);
        appendFormatted(result, specifier, args[nextArgument++]);
        rest.remove_prefix(specifier.size());
    }
    return stringValue(result);
}

}  // namespace eskarn::script
