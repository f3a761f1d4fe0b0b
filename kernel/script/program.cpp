// Whole programs: cutting text into lines, and running lines from the top.
#include "kernel/core/display/console_log.h"
#include "kernel/script/executor.h"
#include "kernel/script/script.h"
#include "kernel/script/text.h"

bool program_load_text_lines(ek::string_view text, EsLines& lines) {
    EsLines loaded;
    while (!text.empty()) {
        if (!es_lines_push(loaded, es_take_line(text))) return false;
    }
    lines = ek::move(loaded);
    return true;
}

bool run_program_lines(const EsLines& lines) {
    if (lines.empty()) {
        console_log("(empty)");
        return true;
    }
    const EsRef<EsSource> source = es_make_source(lines);
    if (!source) return es_errorf({0, ""}, "", "out of memory while loading script");

    EsRun run{EsBlock(*source)};
    if (!es_execute_block(run)) return false;
    if (run.signal != EsSignal::None) return es_report_stray_signal(run);
    return run.is_at_end() ||
           es_errorf(run.context(), run.line().tokens()[0].text, "unexpected block terminator");
}

bool run_bytecode_path(const char* path) {
    EsLines lines;
    EsBytecodeError error;
    if (load_bytecode_file(path, lines, error)) return run_program_lines(lines);
    console_logf("ERROR: %s", error.text);
    return false;
}
