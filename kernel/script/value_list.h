// A list of call arguments or index keys. Short ones, which are nearly all, need no allocation.
#pragma once

#include "kernel/script/value.h"

class EsValueList {
public:
    // Fails when the heap is exhausted.
    bool push(EsValue value) {
        if (count_ < kInlineCount) {
            first_[count_++] = ek::move(value);
            return true;
        }
        if (!es_reserve(all_, count_ + 1)) return false;
        if (all_.empty()) {
            for (EsValue& early : first_) all_.push_back(ek::move(early));
        }
        all_.push_back(ek::move(value));
        ++count_;
        return true;
    }

    bool push_all(EsValues values) {
        for (const EsValue& value : values) {
            if (!push(value)) return false;
        }
        return true;
    }

    // A multi-value in last place stands for its items; anywhere else it is one array.
    bool push_call_argument(EsValue value, bool is_last) {
        return is_last && es_is_multi_value(value) ? push_all(value.array().values()) : push(ek::move(value));
    }

    EsValues values() const { return {count_ <= kInlineCount ? first_ : all_.data(), count_}; }

private:
    static constexpr size_t kInlineCount = 3;

    EsValue first_[kInlineCount];
    ek::vector<EsValue> all_;
    size_t count_ = 0;
};
