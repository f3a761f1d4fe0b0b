// Runs the input as a program, and its first line as if typed at the prompt.
#include <sys/time.h>

#include <csignal>

#include "kernel/core/display/line_editor.h"
#include "kernel/script/builtins/families.h"
#include "kernel/script/decay.h"
#include "kernel/script/token.h"
#include "runtime/base/stack_guard.h"
#include "tests/host/checked_heap.h"
#include "tests/kernel/script/started_kernel.h"

// These may crash the machine or wipe the volume by design. Defining them here keeps the real ones out of the
// link.
#define LEFT_OUT(name, ...)                              \
    bool name(EsCall& call __VA_OPT__(, ) __VA_ARGS__) { \
        return call.fail("left out");                    \
    }
LEFT_OUT(es_builtin_peek)
LEFT_OUT(es_builtin_poke)
LEFT_OUT(es_builtin_dump)
LEFT_OUT(es_builtin_bload)
LEFT_OUT(es_builtin_bsave)
LEFT_OUT(es_builtin_call)
LEFT_OUT(es_builtin_runcode)
LEFT_OUT(es_builtin_device)
LEFT_OUT(es_read_memory, uint32_t)
LEFT_OUT(es_write_memory, uint32_t)

namespace {

constexpr suseconds_t kMicrosecondsForEachInput = 30'000;
constexpr size_t kLargestAllocation = 128 << 10;

// Every block and call asks for stack, so taking the stack away ends any script.
void limit_time(suseconds_t microseconds) {
    ek::note_stack_base();
    std::signal(SIGVTALRM, [](int) { ek::detail::stack_limit = UINTPTR_MAX; });
    const itimerval timer = {.it_value = {.tv_usec = microseconds}};
    setitimer(ITIMER_VIRTUAL, &timer, nullptr);
}

// Scripts cannot remove a global, but the next input should not inherit this one's.
void remove_globals(const EsLines& lines) {
    ek::vector<EsToken> tokens;
    for (const ek::string& line : lines) es_tokenize_line(line, tokens);
    for (const EsToken& token : tokens) {
        if (!token.symbol || !std::exchange(token.symbol->has_global, false)) continue;
        token.symbol->global = EsValue();
        --token.symbol->references;
    }
    es_register_globals();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto& kernel = *new StartedKernel(/*screen_width=*/32);
    kernel.pc.on_no_key = [] {
        if (gPromptOverride) kernel.pc.type("typed\n");
    };

    EsLines lines;
    if (!program_load_text_lines({reinterpret_cast<const char*>(data), size}, lines) || lines.empty())
        return 0;
    const host::AllocationLimit limit(kLargestAllocation);
    limit_time(kMicrosecondsForEachInput);
    run_program_lines(lines);
    es_run_immediate_statement(lines.front());
    limit_time(0);
    es_clear_decay_task();
    remove_globals(lines);
    return 0;
}
