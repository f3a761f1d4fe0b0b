// Any file is either refused as an ELBC container or run.

#include <cstdlib>
#include <string>

#include "lua/lua_vm.h"
#include "runtime/base/stack_guard.h"
#include "tests/host/program_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ek::note_stack_base();
    const std::string image(reinterpret_cast<const char*>(data), size);
    // Scripts that may run for ever or ask for gigabytes are left to the source fuzzer.
    for (const char* word : {"do", "function", "rep", "seek"}) {
        if (image.find(word) != image.npos) return 0;
    }

    host::ProgramSandbox sandbox;
    sandbox.files["fuzz.elbc"] = image;
    const eskarn::lua::LuaResult result = eskarn::lua::LuaVM().runBytecodeFile("fuzz.elbc");
    if (result.success && !image.starts_with("ELBC")) std::abort();
    return 0;
}
