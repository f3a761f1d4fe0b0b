// string.find, string.match and string.gmatch. The subject is searched in place.
#include "script/builtins/builtins.h"

namespace eskarn::script {
namespace {

void requireSubjectAndPattern(Arguments args, size_t mostArguments, const char* usage) {
    require(countBetween(args, 2, mostArguments) && args[0].isString() && args[1].isString(), usage);
}

const ek::regex& patternOf(EskarnScript& vm, Arguments args) {
    return vm.builtinState->patterns.getCachedGsubPattern(args[1].asString());
}

// The offset that the argument `init` names. A negative one does not count from the end.
size_t searchStart(Arguments args) {
    const int init = args.size() < 3 || args[2].isNil() ? 1 : toIntClamped(args[2]);
    return static_cast<size_t>(ek::max(init, 1) - 1);
}

bool searchFrom(EskarnScript& vm, Arguments args, size_t start, ek::cmatch& match) {
    const ek::string_view subject = args[0].text();
    return start <= subject.size() && ek::regex_search(subject.substr(start), match, patternOf(vm, args));
}

Variable positionsOf(size_t offset, size_t length) {
    return Variable::makeMulti(sizeValue(offset + 1), sizeValue(offset + length));
}

bool hasSeveralCaptures(const ek::cmatch& match) {
    return match.size() > 2;
}

// The only capture, or the whole match when there is none.
Variable singleResult(const ek::cmatch& match) {
    return stringValue(match[match.size() - 1].view());
}

ek::vector<Variable> capturesOf(const ek::cmatch& match) {
    ek::vector<Variable> captures = listWithRoomFor(match.size() - 1);
    for (size_t i = 1; i < match.size(); ++i) captures.push_back(stringValue(match[i].view()));
    return captures;
}

// Has its own subject and pattern, since a loop's body may change the variable and use other patterns.
class MatchStream final : public ResultStream {
public:
    MatchStream(const Variable& subject, const ek::regex& pattern)
        : subject_(subject),
          pattern_(pattern),
          match_(subject_.text().begin(), subject_.text().end(), pattern_) {}

    bool next(Variable& result) override {
        if (match_ == ek::sregex_iterator()) return false;
        result = hasSeveralCaptures(*match_) ? Variable(capturesOf(*match_)) : singleResult(*match_);
        ++match_;
        return true;
    }

private:
    const Variable subject_;
    const ek::regex pattern_;
    ek::sregex_iterator match_;
};

}  // namespace

Variable findFunction(EskarnScript& vm, Arguments args) {
    requireSubjectAndPattern(args, 4,
                             "string['find'](s, pattern[, init[, plain]]) requires a string and a pattern");
    const size_t start = searchStart(args);
    if (args.size() == 4 && isTruthy(args[3])) {
        const size_t offset = args[0].text().find(args[1].text(), start);
        return offset == ek::string_view::npos ? Variable() : positionsOf(offset, args[1].text().size());
    }
    ek::cmatch match;
    return searchFrom(vm, args, start, match) ? positionsOf(start + match.position(), match.length())
                                              : Variable();
}

Variable matchFunction(EskarnScript& vm, Arguments args) {
    requireSubjectAndPattern(args, 3, "string['match'](s, pattern[, init]) requires a string and a pattern");
    ek::cmatch match;
    if (!searchFrom(vm, args, searchStart(args), match)) return Variable();
    return hasSeveralCaptures(match) ? Variable::makeMulti(capturesOf(match)) : singleResult(match);
}

ek::unique_ptr<ResultStream> openMatchStream(EskarnScript& vm, Arguments args) {
    requireSubjectAndPattern(args, 2, "string['gmatch'](s, pattern) requires a string and a pattern");
    return ek::make_unique<MatchStream>(args[0], patternOf(vm, args));
}

Variable gmatchFunction(EskarnScript& vm, Arguments args) {
    const ek::unique_ptr<ResultStream> matches = openMatchStream(vm, args);
    ek::vector<Variable> results;
    for (Variable match; matches->next(match);) appendElement(results, ek::move(match));
    return Variable(ek::move(results));
}

}  // namespace eskarn::script
