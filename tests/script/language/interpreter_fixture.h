// An interpreter whose console and files are in memory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "script/core/interpreter.h"
#include "tests/host/program_sandbox.h"

namespace eskarn::script {

inline ek::string_view view(const std::string& text) {
    return {text.data(), text.size()};
}

// The first line of what `action` throws, without the prefix of a script error; empty when it succeeds.
template <typename Action>
std::string failureOf(Action action) {
    try {
        action();
        return "";
    } catch (const ek::exception& error) {
        const std::string text = error.what();
        const size_t start = isFormattedScriptError(error) ? text.find(": ") + 2 : 0;
        return text.substr(start, text.find('\n') - start);
    }
}

struct Session {
    // What the script prints, followed by its error.
    std::string run(const std::string& source) {
        const std::string failure = failureOf([&] { vm.runScript(view(source)); });
        return machine.take_log() + failure;
    }

    host::ProgramSandbox machine;
    EskarnScript vm;
};

}  // namespace eskarn::script
