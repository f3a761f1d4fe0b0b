// Searches a text with a compiled regular expression.
//
// Without alternation or repeated groups a step is active at most once, so backtracking needs one record
// for each step and no recursion, and a capture never has to be undone: going forward again rewrites it.
// Nor does it matter how a step was reached: one that has failed at a position will fail there again.
#include "runtime/ek/regex.h"

#include "runtime/ek/exception.h"

namespace ek {
namespace {

using detail::RegexStep;
using Kind = RegexStep::Kind;

// Which steps have been entered where. Most searches are over before this could pay, so it starts only once
// there have been more retries than places, and then keeps a search for `a?a?a?...` from taking for ever.
class VisitedPlaces {
public:
    VisitedPlaces(size_t step_count, size_t length) noexcept : step_count_(step_count) {
        if (!checked_multiply(step_count, length + 1, places_)) places_ = 0;
    }

    // Without the memory the search is merely slow.
    void count_retry() noexcept {
        if (++retries_ == places_) (void)bits_.try_resize(places_ / 8 + 1);
    }

    bool is_first_visit(size_t step, size_t position) noexcept {
        if (bits_.empty()) return true;
        const size_t place = position * step_count_ + step;
        uint8_t& byte = bits_[place / 8];
        const auto mask = static_cast<uint8_t>(1 << place % 8);
        return (exchange(byte, static_cast<uint8_t>(byte | mask)) & mask) == 0;
    }

private:
    size_t step_count_;
    size_t places_;
    uint64_t retries_ = 0;
    vector<uint8_t> bits_;
};

class Matcher {
public:
    Matcher(const vector<RegexStep>& steps, const char* text, size_t length)
        : steps_(steps.data()),
          step_count_(steps.size()),
          text_(text),
          length_(length),
          visited_(step_count_, length) {
        if (step_count_ > kInlineSteps) {
            if (!long_trials_.try_resize(step_count_))
                throw runtime_error("out of memory while matching a pattern");
            trials_ = long_trials_.data();
        }
        for (size_t i = 0; i < step_count_; ++i) trials_[i] = Trial{};
    }

    // The first position from `start` on where the first step does not rule a match out.
    size_t next_candidate(size_t start) const noexcept {
        size_t step = 0;
        while (step < step_count_ && steps_[step].kind == Kind::Open) ++step;
        if (step == step_count_) return start;
        if (steps_[step].kind != Kind::Once && steps_[step].kind != Kind::AtLeastOnce) return start;
        while (start < length_ && !steps_[step].bytes.has(text_[start])) ++start;
        return start;
    }

    // Moves `position` to the end of the match that begins there, if there is one.
    bool match(size_t& position) noexcept {
        for (size_t step = 0; step < step_count_; ++step) {
            if (visited_.is_first_visit(step, position) && enter(steps_[step], trials_[step], position))
                continue;
            do {
                if (step-- == 0) return false;
            } while (!retry(steps_[step], trials_[step]));
            position = trials_[step].end;
            visited_.count_retry();
        }
        return true;
    }

    void fill_captures(sub_match<const char*>* parts) const noexcept {
        for (size_t step = 0; step < step_count_; ++step) {
            sub_match<const char*>& part = parts[steps_[step].capture];
            if (steps_[step].kind == Kind::Open) part.first = text_ + trials_[step].end;
            if (steps_[step].kind == Kind::Close) part = {part.first, text_ + trials_[step].end, true};
        }
    }

private:
    static constexpr size_t kInlineSteps = 24;

    struct Trial {
        size_t begin;    // where the step was entered
        size_t end;      // where the text that it now holds ends
        size_t run_end;  // the furthest it has reached
        // Once a repeat has failed with every length, it would fail again anywhere inside the same run.
        // Remembering that keeps a search for `\w+=` linear in the length of a word.
        size_t failed_begin;
        size_t failed_end;
    };

    bool accepts(const RegexStep& step, size_t position) const noexcept {
        return position < length_ && step.bytes.has(text_[position]);
    }

    bool enter(const RegexStep& step, Trial& trial, size_t& position) const noexcept {
        if (position >= trial.failed_begin && position < trial.failed_end) return false;
        trial.begin = position;
        switch (step.kind) {
            case Kind::Once:
                if (!accepts(step, position)) return false;
                ++position;
                break;
            case Kind::Optional:
                if (accepts(step, position)) ++position;
                break;
            case Kind::AtLeastOnce:
                if (!accepts(step, position)) return false;
                [[fallthrough]];
            case Kind::AnyNumber:
                while (accepts(step, position)) ++position;
                break;
            case Kind::End:
                if (position != length_) return false;
                break;
            case Kind::Fewest:
            case Kind::Open:
            case Kind::Close: break;
        }
        trial.end = trial.run_end = position;
        return true;
    }

    // Gives the step its next length. False when it has none left.
    bool retry(const RegexStep& step, Trial& trial) const noexcept {
        switch (step.kind) {
            case Kind::Optional: return trial.end-- > trial.begin;
            case Kind::AnyNumber:
            case Kind::AtLeastOnce:
                if (trial.end == trial.begin + (step.kind == Kind::AtLeastOnce ? 1 : 0)) break;
                --trial.end;
                return true;
            case Kind::Fewest:
                if (!accepts(step, trial.end)) break;
                trial.run_end = ++trial.end;
                return true;
            default: return false;
        }
        trial.failed_begin = trial.begin;
        trial.failed_end = trial.run_end + 1;
        return false;
    }

    const RegexStep* steps_;
    size_t step_count_;
    const char* text_;
    size_t length_;
    VisitedPlaces visited_;
    Trial short_trials_[kInlineSteps];
    vector<Trial> long_trials_;
    Trial* trials_ = short_trials_;
};

}  // namespace

bool regex::search(const char* first, const char* last, cmatch& results) const {
    const auto length = static_cast<size_t>(last - first);
    Matcher matcher(steps_, first, length);
    for (size_t start = 0; start <= (anchored_ ? 0 : length); ++start) {
        if (!anchored_) start = matcher.next_candidate(start);
        size_t end = start;
        if (!matcher.match(end)) continue;

        // As many captures as the pattern holds, which may be more than memory does.
        if (!results.parts_.try_resize(capture_count_ + 1)) {
            results.begin_ = nullptr;
            results.parts_.clear();
            throw runtime_error("out of memory while matching a pattern");
        }
        results.begin_ = first;
        results.parts_[0] = {first + start, first + end, true};
        if (capture_count_ != 0) matcher.fill_captures(results.parts_.data());
        return true;
    }
    results.begin_ = nullptr;
    results.parts_.clear();
    return false;
}

bool regex_search(string_view text, const regex& expression, regex_match_result* result) {
    cmatch match;
    const bool found = regex_search(text, match, expression);
    if (result != nullptr) {
        *result = found ? regex_match_result{true, match.position(), match.length()} : regex_match_result{};
    }
    return found;
}

sregex_iterator::sregex_iterator(const char* first, const char* last, const regex& expression)
    : last_(last), regex_(&expression) {
    search_from(first);
}

sregex_iterator& sregex_iterator::operator++() {
    if (regex_ == nullptr) return *this;
    const sub_match<const char*> whole = match_[0];
    if (whole.length() != 0) {
        search_from(whole.second);
    } else if (whole.second != last_) {
        search_from(whole.second + 1);
    } else {
        regex_ = nullptr;
    }
    return *this;
}

void sregex_iterator::search_from(const char* start) {
    next_ = start;
    if (!regex_->search(start, last_, match_)) regex_ = nullptr;
}

}  // namespace ek
