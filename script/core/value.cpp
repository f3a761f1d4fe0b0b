// Making, releasing and converting values.
#include "script/core/value.h"

#include "script/core/callable.h"
#include "script/core/errors.h"
#include "script/core/scalar.h"
#include "script/core/table.h"
#include "script/exec/bytecode.h"

namespace eskarn::script {
namespace {

// Makes the Variables that own a payload, frees the payload with its last holder, and turns
// numeric values into C++ numbers. A new object starts with a count of one, which belongs to the
// Variable wrapped around it, so the factories leave the count alone. Later copies add to it, and
// release takes one away for each Variable destroyed. The conversions all pass through one check,
// so they refuse the same types with the same message.
FastScalarValue numericScalar(const Variable& value) {
    if (!value.isNumeric()) fail("Expected a numeric value");
    return tryFastScalarFromVariable(value);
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
    // Changing the tag is enough, because a raw value holds its bytes in a shared_string just as a
    // string does.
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
    // The destructor calls this only from String upwards, so a tag below Array means a
    // shared_string lying in `bits` itself, not behind an address.
    if (tag < VarType::Array) {
        reinterpret_cast<ek::shared_string*>(&bits)->~shared_string();
    } else if (auto* object = reinterpret_cast<SharedObject*>(bits); --object->references == 0) {
        object->release_without_recursion();
    }
}

ek::vector<Variable> copyOfValues(Arguments values) {
    ek::vector<Variable> copy;
    // Reserving everything first turns a lack of memory into a script error before any value is
    // copied.
    if (!copy.try_reserve(values.size())) fail(kNoRoomForArray);
    for (const Variable& value : values) copy.push_back(value);
    return copy;
}

const char* typeName(VarType type) {
    // Indexed by VarType, so the names must stay in the order of the enum.
    constexpr const char* kNames[] = {"not", "int",   "float",      "bool",  "pointer", "string",
                                      "raw", "array", "multivalue", "table", "function"};
    return type <= VarType::Function ? kNames[static_cast<size_t>(type)] : "unknown";
}

double toDouble(const Variable& value) {
    return fastScalarToDouble(numericScalar(value));
}

float toFloat(const Variable& value) {
    return static_cast<float>(toDouble(value));
}

int toInt(const Variable& value) {
    return fastScalarToInt(numericScalar(value));
}

int toIntClamped(const Variable& value) {
    const FastScalarValue scalar = numericScalar(value);
    // Only a float can lie outside the range: 1e10 gives 2147483647. Ints and bools are taken from
    // the bits as they are.
    return scalar.isFloat() ? ek::truncate_position<int>(scalar.floatValue()) : scalar.bits;
}

}  // namespace eskarn::script
