// string.format: converts each argument as its specifier asks and leaves the layout to the runtime.
#include "runtime/base/format_specifier.h"
#include "script/builtins/builtins.h"

namespace eskarn::script {
namespace {

void appendFormatted(ek::string& out, ek::string_view specifier, const Variable& value) {
    constexpr const char* kValueFailed = "string['format']: failed to format value";
    const char conversion = specifier.back();
    if (specifier == "%d") {
        appendIntFast(out, toInt(value));
    } else if (conversion == 's') {
        // As in C, the text ends at its first NUL.
        const ek::string text = value.toString();
        require(ek::format_specifier(out, specifier, text.c_str()) >= 0,
                "string['format']: failed to format string");
    } else if (conversion == 'q') {
        ek::append_quoted(out, value.toString());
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
        if (rest[0] != '%' || rest.starts_with("%%")) {
            result += rest[0];
            rest.remove_prefix(rest[0] == '%' ? 2 : 1);
            continue;
        }
        const ek::string_view specifier = rest.substr(0, ek::format_specifier_length(rest));
        require(!specifier.empty(), "string['format']: incomplete format specifier");
        if (nextArgument == args.size())
            fail("string['format']: missing argument for format specifier ", specifier);
        appendFormatted(result, specifier, args[nextArgument++]);
        rest.remove_prefix(specifier.size());
    }
    return Variable(result);
}

}  // namespace eskarn::script
