// Building strings, and the print form of every value.
#pragma once

#include "kernel/script/value.h"

// Adds text to a string value: in place when nobody else holds it, so that repeated appends take linear time.
// On failure the string is unchanged.
bool es_append_text(EsValue& string, ek::string_view text);

// Collects text. A failed allocation is remembered until `take`, so single appends need no test.
//
// A value joins a text in one of two forms. The print form is for reading: raw bytes show as
// `raw[63 61 ...]`. The text form is for data that is joined or written: raw bytes give themselves, so that
// nothing is lost.
class EsStringBuilder {
public:
    // Text past `limit` bytes is dropped silently.
    explicit EsStringBuilder(size_t limit = SIZE_MAX) : limit_(limit) {}

    void append(ek::string_view text);
    void append(char byte) { append(ek::string_view(&byte, 1)); }
    // Another builder's text, together with whether raw bytes went into it.
    void append(const EsStringBuilder& other) {
        append(other.view());
        holds_raw_bytes_ = holds_raw_bytes_ || other.holds_raw_bytes_;
    }
    void append_print_form(const EsValue& value) { append_nested(value, 0); }
    void append_text_form(const EsValue& value);
    // The print forms, or the text forms, with one blank between neighbours.
    void append_joined(EsValues values) { append_joined(values, &EsStringBuilder::append_print_form); }
    void append_joined_text(EsValues values) { append_joined(values, &EsStringBuilder::append_text_form); }

    // False once further appends would change nothing.
    bool accepts_more() const { return !failed_ && view().size() < limit_; }
    bool failed() const { return failed_; }
    ek::string_view view() const { return text_.view(); }
    const char* c_str() const { return view().data(); }

    // Hands the text over as a string value, which ends at its first NUL; or, when raw bytes brought a NUL,
    // as raw bytes, so that none of them is dropped.
    bool take(EsValue& out);

private:
    void append_joined(EsValues values, void (EsStringBuilder::*append_one)(const EsValue&));
    void append_nested(const EsValue& value, int depth);
    void append_raw_form(ek::string_view bytes);
    void append_array_form(const EsArray& array, int depth);
    void append_table_form(EsTable& table, int depth);

    ek::shared_string text_;
    size_t limit_;
    bool failed_ = false;
    bool holds_raw_bytes_ = false;
};

// The print form as a string value.
bool es_value_to_owned_string(const EsValue& value, EsValue& out);

// Removes the first line from `text` and returns it without its LF or CR LF.
ek::string_view es_take_line(ek::string_view& text);

// Copies as much as fits, and a NUL.
void es_copy_text(ek::string_view text, char* out, size_t capacity);
