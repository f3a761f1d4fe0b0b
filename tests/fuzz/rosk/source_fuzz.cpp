// Any text as EskarnRosk source: compiled, and run if it compiles.
#include "runtime/base/stack_guard.h"
#include "runtime/ek/exception.h"
#include "tests/fuzz/rosk/bounded_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace eskarn::ruby;
    ek::note_stack_base();
    try {
        runBounded(RubyVM().compileScript(ek::string(data, data + size), "fuzz"));
    } catch (const ek::exception&) {
    }
    return 0;
}
