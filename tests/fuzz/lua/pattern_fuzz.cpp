// No pattern is malformed, and find, match, gmatch and gsub agree about what it matches.
// The input is a pattern, a line feed and a subject.

#include <cstdlib>

#include "lua/lua_vm.h"
#include "runtime/base/stack_guard.h"

using namespace eskarn::lua;

constexpr char kCheck[] = R"(
    local first, last, capture = subject:find(pattern)
    local rest, count = subject:gsub(pattern, "")
    local steps, firstItem = 0
    for item in subject:gmatch(pattern) do
        steps = steps + 1
        firstItem = firstItem or item
    end
    assert(steps == count and firstItem == subject:match(pattern) and #rest <= #subject)
    if first then
        assert(first >= 1 and last >= first - 1 and last <= #subject)
        assert(firstItem == (capture or subject:sub(first, last)))
    else
        assert(count == 0 and rest == subject)
    end
)";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ek::note_stack_base();
    const ek::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n");
    if (split == ek::string::npos) return 0;

    static LuaVM vm;
    vm.setGlobal("pattern", input.substr(0, split));
    vm.setGlobal("subject", input.substr(split + 1));
    if (!vm.runScriptString(kCheck, "check").success) std::abort();
    return 0;
}
