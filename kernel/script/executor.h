// Running lines, statement by statement.
#pragma once

#include "kernel/script/source.h"

// Why a block was left early.
enum class EsSignal : uint8_t { None, Break, Return };

// One pass through a program, a function body or the pieces of a line. Nested blocks share it.
struct EsRun {
    explicit EsRun(const EsBlock& lines, size_t first = 0) : block(lines), index(first) {}

    EsBlock block;
    size_t index;  // the line to run next, or the one at which the run stopped
    EsSignal signal = EsSignal::None;
    EsValue returned;

    EsLine& line() const { return block.lines[index]; }
    EsLineContext context() const { return block.context(index); }
    bool is_at_end() const { return index >= block.count; }
};

// Runs up to the end of the lines, a signal, or a line that begins with "end", "elseif", "else" or "until";
// whether that line was expected is for the caller to say. False after an error.
bool es_execute_block(EsRun& run);

// Runs only the statement at `run.index`, whose line is prepared and is no terminator.
bool es_execute_statement(EsRun& run);

// Runs the function declaration at `run.index` and moves past its "end".
bool es_declare_function(EsRun& run);

// Reports the "break" or "return" that ended a run in which it had no meaning. Returns false.
bool es_report_stray_signal(const EsRun& run);
