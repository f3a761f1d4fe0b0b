// A fresh interpreter over a volume and a console held in memory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lua/lua_vm.h"
#include "tests/host/program_sandbox.h"

namespace eskarn::lua {

class LuaTest : public testing::Test {
protected:
    // The text of the value, or "failed " and the error.
    static std::string describe(const LuaResult& result) {
        return result.success ? result.value.toString().c_str()
                              : std::string("failed ") + result.error.c_str();
    }

    // Runs a chunk named "c".
    std::string run(const std::string& source) { return describe(vm.runScriptString(source.c_str(), "c")); }

    host::ProgramSandbox sandbox;
    LuaVM vm;
};

}  // namespace eskarn::lua
