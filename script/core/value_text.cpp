// The text of values, and numbers read back from text.
//
// Containers may share their elements, so a few small ones can have a text larger than the memory. Every
// piece is therefore appended in a way that may fail.
#include "runtime/base/cstdlib.h"
#include "runtime/ek/charconv.h"
#include "runtime/ek/scope_exit.h"
#include "script/core/errors.h"
#include "script/core/table.h"
#include "script/core/value.h"

namespace eskarn::script {
namespace {

// Turns values into text by appending to one string: scalars go in directly, while arrays and
// tables recurse through appendContainer and appendContents back into appendVariableStringFast.
// All appends end here, so a failure can leave `out` holding part of a text. A flag kept in the
// container object stops cycles. The two parse functions go the other way, accept a text only as a
// whole, and set `out` only on success.
void appendPiece(ek::string& out, ek::string_view piece) {
    if (!out.try_append(piece)) fail("out of memory while converting a value to text");
}

void appendContents(ek::string& out, const Variable& container) {
    const char* separator = "";
    if (container.isArray()) {
        for (const Variable& element : container.asArray()) {
            // The exchange yields "" for the first element and ", " from then on, so no separator
            // leads or trails.
            appendPiece(out, ek::exchange(separator, ", "));
            appendVariableStringFast(out, element);
        }
        return;
    }
    for (const auto& entry : container.asTable().entries()) {
        appendPiece(out, ek::exchange(separator, ", "));
        appendPiece(out, entry.first);
        appendPiece(out, ": ");
        appendVariableStringFast(out, entry.second);
    }
}

// `beingPrinted` lives in the container object, so nested calls see it: an array holding only
// itself gives "[[...]]".
void appendContainer(ek::string& out, const Variable& container, bool& beingPrinted) {
    checkStackRoom();
    appendPiece(out, container.isArray() ? "[" : "{");
    if (beingPrinted) {
        appendPiece(out, "...");
    } else {
        // Set only while the contents are written, so that a container appearing twice side by
        // side is written out both times.
        const ek::scoped_value printing(beingPrinted, true);
        appendContents(out, container);
    }
    appendPiece(out, container.isArray() ? "]" : "}");
}

}  // namespace

IntText::IntText(int value) {
    // No terminator is written; the size alone marks where the digits end.
    size_ = static_cast<size_t>(ek::to_chars(digits_, digits_ + sizeof digits_, value).ptr - digits_);
}

void appendIntFast(ek::string& out, int value) {
    appendPiece(out, IntText(value).view());
}

void appendVariableStringFast(ek::string& out, const Variable& value) {
    switch (value.type()) {
        case VarType::Not: return appendPiece(out, "not");
        case VarType::Int: return appendIntFast(out, value.asInt());
        case VarType::Float: return appendPiece(out, ek::to_string(value.asFloat()));
        case VarType::String: return appendPiece(out, value.text());
        case VarType::Bool: return appendPiece(out, value.asBool() ? "true" : "false");
        case VarType::Array:
        case VarType::Table: return appendContainer(out, value, value.object()->beingPrinted);
        case VarType::MultiValue: return appendPiece(out, "[multivalue]");
        case VarType::Function: return appendPiece(out, "[function]");
        case VarType::Raw:
        case VarType::Pointer: return appendPiece(out, "[unconvertible type]");
    }
}

ek::string Variable::toString() const {
    ek::string text;
    appendVariableStringFast(text, *this);
    return text;
}

bool parseIntStrict(ek::string_view text, int& out) {
    const char* end = text.data() + text.size();
    int value = 0;
    const auto parsed = ek::from_chars(text.data(), end, value);
    // "12x" stops at the x, short of `end`, and is refused.
    if (parsed.ec != ek::errc{} || parsed.ptr != end) return false;
    out = value;
    return true;
}

bool parseFloatStrict(ek::string_view text, float& out) {
    // strtof needs a terminator, which a view may lack.
    const ek::string terminated(text);
    char* end = nullptr;
    const float value = strtof(terminated.c_str(), &end);
    // Empty text needs its own test, since there `end` equals the start and the length check would
    // pass.
    if (text.empty() || end != terminated.c_str() + text.size()) return false;
    out = value;
    return true;
}

}  // namespace eskarn::script
