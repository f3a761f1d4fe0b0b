// Path normalization.
//
// The path is read from its end. A ".." takes away the nearest component before it that no other ".." has
// taken, just as reading from the front would, so a component is only ever stored once it is known to stay,
// and input of any length needs no more room than the result.
#include "runtime/base/path.h"

#include "runtime/base/cstring.h"

namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// The result, built from its last component to its first.
class BackwardPath {
public:
    // False when the component does not fit in front of what is there.
    bool prepend(ek::string_view component) {
        const size_t separator = start_ < kMaxPathLength ? 1 : 0;
        if (component.size() + separator > start_) return false;
        if (separator != 0) text_[--start_] = '/';
        start_ -= component.size();
        memcpy(text_ + start_, component.data(), component.size());
        return true;
    }

    void copy_to(char* output) const {
        const size_t length = kMaxPathLength - start_;
        memmove(output, text_ + start_, length);
        output[length] = '\0';
    }

private:
    PathBuffer text_;
    size_t start_ = kMaxPathLength;
};

}  // namespace

bool normalize_path(ek::string_view input, char* output) noexcept {
    if (!output) return false;

    BackwardPath path;
    size_t parents_to_skip = 0;
    for (size_t end = input.size();;) {
        size_t begin = end;
        while (begin > 0 && !is_separator(input[begin - 1])) --begin;
        const ek::string_view component = input.substr(begin, end - begin);

        if (component == "..") {
            ++parents_to_skip;
        } else if (component.empty() || component == ".") {
            // changes nothing
        } else if (parents_to_skip > 0) {
            --parents_to_skip;
        } else if (!path.prepend(component)) {
            output[0] = '\0';
            return false;
        }
        if (begin == 0) break;
        end = begin - 1;  // before the separator
    }
    path.copy_to(output);
    return true;
}
