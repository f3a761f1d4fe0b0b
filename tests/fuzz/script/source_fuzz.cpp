// Any text compiles and runs, or fails with a script error.
#include "tests/fuzz/script/bounded_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eskarn::script::runBounded([&](auto& vm) {
        return vm.compileToBytecode({reinterpret_cast<const char*>(data), size});
    });
    return 0;
}
