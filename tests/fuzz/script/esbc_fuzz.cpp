// Any bytes load as an ESBC file and run, or fail with an error.
#include "tests/fuzz/script/bounded_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eskarn::script::runBounded([&](auto& vm) { return vm.deserializeBytecode({data, size}, "input"); });
    return 0;
}
