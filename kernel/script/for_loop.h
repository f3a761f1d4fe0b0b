// The state of a numeric or generic "for", shared by the executor and the decay task.
#pragma once

#include "kernel/script/error.h"
#include "kernel/script/token.h"

class EsForLoop {
public:
    // Evaluates the bounds or the iterable of the line, whose tokens must outlive the loop.
    bool start(const EsLineContext& context, EsTokenRange line, size_t most_names);

    // A container is measured anew for every pass, so items added by the body are visited too.
    bool has_pass() const;
    void set_variables() const;
    void advance() { counter_ += step_; }

private:
    bool start_numeric(const EsLineContext& context, EsTokenRange bounds);
    bool start_generic(const EsLineContext& context, EsTokenRange tokens, size_t most_names);
    void set_names(EsValues values) const;

    EsTokenRange names_;  // with the commas between them
    bool is_numeric_ = false;
    EsValue iterable_;
    int64_t counter_ = 0;  // wider than an int, so that it passes the last one instead of wrapping
    int32_t stop_ = 0;
    int32_t step_ = 1;
};
