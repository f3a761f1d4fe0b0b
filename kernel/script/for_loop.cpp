// Reading the head of a "for" and setting its variables for each pass.
#include "kernel/script/for_loop.h"

#include "kernel/script/expression.h"
#include "kernel/script/table.h"

using enum EsTokenKind;

namespace {

constexpr size_t kShortestNumericFor = 6;  // for i = 1 , 2

bool check_names(const EsLineContext& context, EsTokenRange names, size_t most_names) {
    for (size_t count = 1;; ++count) {
        if (!names.symbol()) return es_errorf(context, names.text_or("in"), "expected loop variable name");
        if (count > most_names) return es_errorf(context, "for", "too many loop variables");
        names.take();
        if (names.empty()) return true;
        if (!names.match(Comma)) return es_errorf(context, names[0].text, "expected ',' before 'in'");
    }
}

}  // namespace

bool EsForLoop::start(const EsLineContext& context, EsTokenRange line, size_t most_names) {
    is_numeric_ = line.size() >= kShortestNumericFor && line.symbol(1) && line.kind(2) == Assign;
    if (!is_numeric_) return start_generic(context, line.from(1), most_names);
    names_ = EsTokenRange(&line[1], &line[2]);
    return start_numeric(context, line.from(3));
}

bool EsForLoop::start_numeric(const EsLineContext& context, EsTokenRange bounds) {
    const EsTokenRange start_tokens = bounds.take_until(Comma);
    if (!bounds.match(Comma))
        return es_errorf(context, "for", "numeric for requires 'for name = start, stop[, step]'");

    EsValue start, stop, step;
    if (!es_evaluate_token_range(context, start_tokens, start)) return false;
    if (!es_evaluate_token_range(context, bounds.take_until(Comma), stop)) return false;
    if (!bounds.match(Comma)) {
        step = es_make_int(1);
    } else if (!es_evaluate_token_range(context, bounds, step)) {
        return false;
    }
    if (!start.is_numeric() || !stop.is_numeric() || !step.is_numeric()) {
        return es_errorf(context, "for", "numeric for bounds must be numeric");
    }

    counter_ = es_position_of_numeric(start);
    stop_ = es_position_of_numeric(stop);
    step_ = es_position_of_numeric(step);
    return step_ != 0 || es_errorf(context, "for", "numeric for step must not be 0");
}

bool EsForLoop::start_generic(const EsLineContext& context, EsTokenRange tokens, size_t most_names) {
    names_ = tokens.take_until(In);
    if (names_.empty() || !tokens.match(In) || tokens.empty()) {
        return es_errorf(context, "for", "generic for requires 'for name[, ...] in iterable'");
    }
    if (!check_names(context, names_, most_names) || !es_evaluate_token_range(context, tokens, iterable_))
        return false;
    return iterable_.is_nil() || iterable_.is_container() ||
           es_errorf(context, "for", "generic for expects an array or table iterable");
}

bool EsForLoop::has_pass() const {
    if (is_numeric_) return step_ > 0 ? counter_ <= stop_ : counter_ >= stop_;
    const auto position = static_cast<size_t>(counter_);
    if (iterable_.is_array()) return position < iterable_.array().items.size();
    return iterable_.is_table() && position < iterable_.table().count();
}

void EsForLoop::set_variables() const {
    if (is_numeric_) return es_set_variable(*names_[0].symbol, es_make_int(static_cast<int32_t>(counter_)));

    const auto position = static_cast<size_t>(counter_);
    EsValue pair[2];
    if (iterable_.is_table()) {
        const EsTableEntry& entry = iterable_.table().entry_at(position);
        pair[0] = entry.key;
        pair[1] = entry.value;
    } else {
        pair[0] = es_make_count(position + 1);
        pair[1] = iterable_.array().items[position];
        // This is what unpacks the results of `pairs` and `gmatch`.
        if (pair[1].is_array()) return set_names(pair[1].array().values());
    }
    set_names(names_.size() == 1 ? EsValues(pair + 1, 1) : EsValues(pair, 2));
}

void EsForLoop::set_names(EsValues values) const {
    for (size_t i = 0; i < names_.size(); i += 2)
        es_set_variable(*names_[i].symbol, es_value_at(values, i / 2));
}
