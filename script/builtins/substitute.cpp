// gsub: replaces every match by a text with backslash references, or by what a table holds for it.
#include "runtime/base/ctype.h"
#include "script/builtins/builtins.h"

namespace eskarn::script {
namespace {

// Takes digits from `rest` for as long as they name a capture that exists.
ek::string_view takeCapture(char firstDigit, ek::string_view& rest, const ek::cmatch& match) {
    auto number = static_cast<size_t>(firstDigit - '0');
    for (; !rest.empty() && isdigit(rest[0]); rest.remove_prefix(1)) {
        const size_t longer = number * 10 + static_cast<size_t>(rest[0] - '0');
        if (longer >= match.size()) break;
        number = longer;
    }
    return number < match.size() ? match[number].view() : "";
}

// What the backslash at the start of `rest` and the mark after it stand for. A last backslash is itself.
ek::string_view takeReference(ek::string_view& rest, ek::string_view subject, const ek::cmatch& match) {
    const ek::string_view mark = rest.size() > 1 ? rest.substr(1, 1) : rest;
    rest.remove_prefix(2);
    switch (mark[0]) {
        case '&':
        case '0': return match[0].view();
        case '`': return subject.substr(0, static_cast<size_t>(match[0].first - subject.begin()));
        case '\'': return subject.substr(static_cast<size_t>(match[0].second - subject.begin()));
        case '+': return match.size() > 1 ? match[match.size() - 1].view() : "";
        default: return isdigit(mark[0]) ? takeCapture(mark[0], rest, match) : mark;
    }
}

void appendExpansion(ek::string& out, ek::string_view rest, ek::string_view subject,
                     const ek::cmatch& match) {
    while (!rest.empty()) {
        const ek::string_view plain = rest.substr(0, rest.find('\\'));
        rest.remove_prefix(plain.size());
        appendText(out, plain.empty() ? takeReference(rest, subject, match) : plain);
    }
}

void appendTableEntry(ek::string& out, ScriptTable& table, ek::string_view key) {
    const Variable* value = table.find(key);
    if (value == nullptr) fail("gsub replacement table missing key: ", key);
    appendVariableStringFast(out, *value);
}

}  // namespace

Variable gsubFunction(EskarnScript& vm, Arguments args) {
    require(args.size() == 3, "gsub(string, pattern, replacement) requires exactly 3 arguments");
    require(args[0].isString(), "gsub(string, pattern, replacement): first argument must be a string");
    require(args[1].isString(),
            "gsub(string, pattern, replacement): second argument must be a string pattern");
    const Variable& replacement = args[2];
    require(replacement.isString() || replacement.isTable(),
            "gsub(string, pattern, replacement): replacement must be a string or table");

    const ek::string_view subject = args[0].text();
    const ek::regex& pattern = vm.builtinState->patterns.getCachedGsubPattern(args[1].asString());
    // By the language's rules this one pattern takes its replacement as written.
    const bool expandsReferences = args[1].text() != "%d";

    ek::string result;
    const char* unmatched = subject.begin();
    for (ek::sregex_iterator match(subject.begin(), subject.end(), pattern), end; match != end; ++match) {
        const auto& whole = (*match)[0];
        appendText(result, {unmatched, static_cast<size_t>(whole.first - unmatched)});
        unmatched = whole.second;
        if (replacement.isTable()) {
            appendTableEntry(result, replacement.asTable(), whole.view());
        } else if (expandsReferences) {
            appendExpansion(result, replacement.text(), subject, *match);
        } else {
            appendText(result, replacement.text());
        }
    }
    appendText(result, {unmatched, static_cast<size_t>(subject.end() - unmatched)});
    return stringValue(result);
}

}  // namespace eskarn::script
