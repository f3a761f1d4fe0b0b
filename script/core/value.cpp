// Making, releasing and converting values, and their text forms.
#include "script/core/value.h"

#include "runtime/base/cstdlib.h"
#include "runtime/ek/charconv.h"
#include "runtime/ek/scope_exit.h"
#include "script/core/callable.h"
#include "script/core/errors.h"
#include "script/core/scalar.h"
#include "script/core/table.h"
#include "script/exec/bytecode.h"

namespace eskarn::script {
namespace {

FastScalarValue numericScalar(const Variable& value) {
    if (!value.isNumeric()) fail("Expected a numeric value");
    return FastScalarValue::from(value);
}

void appendContents(ek::string& out, const Variable& container) {
    const char* separator = "";
    if (container.isArray()) {
        for (const Variable& element : container.asArray()) {
            out += ek::exchange(separator, ", ");
            appendVariableStringFast(out, element);
        }
        return;
    }
    for (const auto& entry : container.asTable().entries()) {
        out += ek::exchange(separator, ", ");
        out += entry.first.view();
        out += ": ";
        appendVariableStringFast(out, entry.second);
    }
}

void appendContainer(ek::string& out, const Variable& container, bool& beingPrinted) {
    checkStackRoom();
    out += container.isArray() ? '[' : '{';
    if (beingPrinted) {
        out += "...";
    } else {
        const ek::scoped_value printing(beingPrinted, true);
        appendContents(out, container);
    }
    out += container.isArray() ? ']' : '}';
}

}  // namespace

Variable::Variable(ek::vector<Variable> elements)
    : Variable(VarType::Array, new ValueList(ek::move(elements))) {}

Variable Variable::makeArray() {
    return Variable(ek::vector<Variable>());
}

Variable Variable::makeTable() {
    return Variable(VarType::Table, new ScriptTable);
}

Variable Variable::makeMulti(ek::vector<Variable> values) {
    return Variable(VarType::MultiValue, new MultiResult(ek::move(values)));
}

Variable Variable::makeMulti(Variable first, Variable second) {
    ek::vector<Variable> values;
    values.reserve(2);
    values.push_back(ek::move(first));
    values.push_back(ek::move(second));
    return makeMulti(ek::move(values));
}

Variable Variable::makeFunction() {
    return Variable(VarType::Function, new ScriptCallable);
}

Variable Variable::makeRaw(ek::string_view bytes) {
    Variable raw(bytes);
    raw.tag_ = VarType::Raw;
    return raw;
}

Variable Variable::makePointer(void* address) {
    Variable pointer;
    pointer.tag_ = VarType::Pointer;
    pointer.bits_ = reinterpret_cast<uintptr_t>(address);
    return pointer;
}

void Variable::release(VarType tag, uint64_t bits) noexcept {
    if (tag < VarType::Array) {
        reinterpret_cast<ek::shared_string*>(&bits)->~shared_string();
    } else if (auto* object = reinterpret_cast<SharedObject*>(bits); --object->references == 0) {
        object->release_without_recursion();
    }
}

ek::string Variable::toString() const {
    ek::string text;
    appendVariableStringFast(text, *this);
    return text;
}

ek::vector<Variable> copyOfValues(Arguments values) {
    ek::vector<Variable> copy;
    copy.reserve(values.size());
    for (const Variable& value : values) copy.push_back(value);
    return copy;
}

const char* typeName(VarType type) {
    constexpr const char* kNames[] = {"not", "int",   "float",      "bool",  "pointer", "string",
                                      "raw", "array", "multivalue", "table", "function"};
    return type <= VarType::Function ? kNames[static_cast<size_t>(type)] : "unknown";
}

double toDouble(const Variable& value) {
    return numericScalar(value).toDouble();
}

float toFloat(const Variable& value) {
    return static_cast<float>(toDouble(value));
}

int toInt(const Variable& value) {
    return numericScalar(value).toInt();
}

bool parseIntStrict(ek::string_view text, int& out) {
    const char* end = text.data() + text.size();
    int value = 0;
    const auto parsed = ek::from_chars(text.data(), end, value);
    if (parsed.ec != ek::errc{} || parsed.ptr != end) return false;
    out = value;
    return true;
}

bool parseFloatStrict(ek::string_view text, float& out) {
    const ek::string terminated(text);
    char* end = nullptr;
    const float value = strtof(terminated.c_str(), &end);
    if (text.empty() || end != terminated.c_str() + text.size()) return false;
    out = value;
    return true;
}

void appendIntFast(ek::string& out, int value) {
    out += IntText(value).view();
}

void appendVariableStringFast(ek::string& out, const Variable& value) {
    switch (value.type()) {
        case VarType::Not: out += "not"; break;
        case VarType::Int: appendIntFast(out, value.asInt()); break;
        case VarType::Float: out += ek::to_string(value.asFloat()); break;
        case VarType::String: out += value.text(); break;
        case VarType::Bool: out += value.asBool() ? "true" : "false"; break;
        case VarType::Array:
        case VarType::Table: appendContainer(out, value, value.object()->beingPrinted); break;
        case VarType::MultiValue: out += "[multivalue]"; break;
        case VarType::Function: out += "[function]"; break;
        case VarType::Raw:
        case VarType::Pointer: out += "[unconvertible type]"; break;
    }
}

IntText::IntText(int value) {
    size_ = static_cast<size_t>(ek::to_chars(digits_, digits_ + sizeof digits_, value).ptr - digits_);
}

}  // namespace eskarn::script
