// A small backtracking matcher over byte strings.
//
//   ^  $          anchors, but only as the first and the last byte of the pattern
//   .             any byte
//   \d \s \w      digits; white space; letters, digits and '_'. \D \S \W are their complements
//   \x            the byte x itself
//   [a-z_] [^..]  a set, which may hold classes. Ranges compare signed bytes, in either order
//   * + ?         repeat the byte, class or set before them, longest run first; *? is shortest first
//   ( )           a capture, numbered by its opening parenthesis
//
// There is no alternation and a group cannot be repeated. No pattern is malformed: a bracket, parenthesis
// or repeat mark that has no such meaning where it stands is an ordinary byte. Compiling, copying and
// searching throw `runtime_error` only for a pattern that is too long for memory.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/ek/string.h"
#include "runtime/ek/string_view.h"
#include "runtime/ek/vector.h"

namespace ek {

template <class It>
struct sub_match {
    It first{};
    It second{};
    bool matched = false;

    size_t length() const noexcept { return static_cast<size_t>(second - first); }
    string_view view() const noexcept { return string_view(first, length()); }
    string str() const { return matched ? string(first, length()) : string(); }
};

// Sub-match 0 is the whole match and the captures follow. Empty after a failed search.
template <class It>
class match_results {
public:
    size_t size() const noexcept { return parts_.size(); }
    bool empty() const noexcept { return parts_.empty(); }
    const sub_match<It>& operator[](size_t index) const noexcept { return parts_[index]; }

    // Counted from the start of the searched range.
    size_t position(size_t index = 0) const noexcept {
        return static_cast<size_t>(parts_[index].first - begin_);
    }
    size_t length(size_t index = 0) const noexcept { return parts_[index].length(); }
    string str(size_t index = 0) const { return index < size() ? parts_[index].str() : string(); }

private:
    friend class regex;

    It begin_{};
    vector<sub_match<It>> parts_;
};

using cmatch = match_results<const char*>;

namespace detail {

class ByteSet {
public:
    bool has(char byte) const noexcept {
        const auto index = static_cast<uint8_t>(byte);
        return (words_[index / 32] >> (index % 32) & 1) != 0;
    }
    void add(char byte) noexcept {
        const auto index = static_cast<uint8_t>(byte);
        words_[index / 32] |= uint32_t{1} << (index % 32);
    }
    void add(const ByteSet& other) noexcept {
        for (size_t i = 0; i < kWords; ++i) words_[i] |= other.words_[i];
    }
    void invert() noexcept {
        for (uint32_t& word : words_) word = ~word;
    }

private:
    static constexpr size_t kWords = 256 / 32;
    uint32_t words_[kWords] = {};
};

// One step of a compiled pattern.
struct RegexStep {
    enum class Kind : uint8_t { Once, Optional, AnyNumber, AtLeastOnce, Fewest, Open, Close, End };

    Kind kind = Kind::Once;
    uint32_t capture = 0;  // of Open and Close
    ByteSet bytes;         // of the kinds that consume text
};

}  // namespace detail

class regex {
public:
    static constexpr uint32_t icase = 1;  // ASCII letters match without regard to case

    regex() = default;
    explicit regex(string_view pattern, uint32_t flags = 0);
    regex(const regex& other);
    regex(regex&&) noexcept = default;
    regex& operator=(const regex& other);
    regex& operator=(regex&&) noexcept = default;

    // Finds the leftmost match in [first, last). Stack use does not depend on the text or the pattern.
    bool search(const char* first, const char* last, cmatch& results) const;

private:
    vector<detail::RegexStep> steps_;
    uint32_t capture_count_ = 0;
    bool anchored_ = false;
};

struct regex_match_result {
    bool matched = false;
    size_t position = string::npos;
    size_t length = 0;
};

inline bool regex_search(const char* first, const char* last, cmatch& results, const regex& expression) {
    return expression.search(first, last, results);
}

inline bool regex_search(string_view text, cmatch& results, const regex& expression) {
    return expression.search(text.data(), text.data() + text.size(), results);
}

bool regex_search(string_view text, const regex& expression, regex_match_result* result = nullptr);

// Walks successive matches. Each search sees the rest of the range as a new text, so '^' anchors again.
class sregex_iterator {
public:
    sregex_iterator() = default;  // the end
    sregex_iterator(const char* first, const char* last, const regex& expression);

    const cmatch& operator*() const noexcept { return match_; }
    const cmatch* operator->() const noexcept { return &match_; }
    sregex_iterator& operator++();

    bool operator==(const sregex_iterator& other) const noexcept {
        return regex_ == other.regex_ &&
               (regex_ == nullptr || (next_ == other.next_ && last_ == other.last_));
    }

private:
    void search_from(const char* start);

    const char* next_ = nullptr;
    const char* last_ = nullptr;
    const regex* regex_ = nullptr;  // null at the end
    cmatch match_;
};

}  // namespace ek
