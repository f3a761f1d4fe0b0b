// Shorthand for the tests that drive EskarnRosk through its embedding interface.
#pragma once

#include <string>

#include "rosk/vm.h"

namespace eskarn::ruby {

inline std::string hosted(ek::string_view text) {
    return {text.data(), text.size()};
}

// The text form of a run's value, or its error behind "error: ".
inline std::string describe(const RubyResult& result) {
    return result.success ? hosted(result.value.toString()) : "error: " + hosted(result.error);
}

inline std::string run(RubyVM& vm, const std::string& source) {
    return describe(vm.runScriptString(ek::string(source.data(), source.size()), "test"));
}

}  // namespace eskarn::ruby
