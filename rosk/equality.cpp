// Equality. A pair of containers that is met again inside itself counts as equal.
#include "rosk/container_path.h"
#include "rosk/numbers.h"
#include "rosk/operations.h"

namespace eskarn::ruby {
namespace {

bool areEqual(const RubyValue& left, const RubyValue& right, const ContainerPath* outer);

bool arraysEqual(const RubyValue::Array& left, const RubyValue::Array& right, const ContainerPath* outer) {
    const ContainerPath path(outer, &left, &right);
    if (!path.mayEnter()) return true;
    if (left.size() != right.size()) return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (!areEqual(left[i], right[i], &path)) return false;
    }
    return true;
}

bool mapsEqual(const RubyValue::Map& left, const RubyValue::Map& right, const ContainerPath* outer) {
    const ContainerPath path(outer, &left, &right);
    if (!path.mayEnter()) return true;
    if (left.size() != right.size()) return false;
    for (const auto& [key, value] : left) {
        const auto other = right.find(key);
        if (other == right.end() || !areEqual(value, other->second, &path)) return false;
    }
    return true;
}

bool areEqual(const RubyValue& left, const RubyValue& right, const ContainerPath* outer) {
    using Type = RubyValue::Type;
    if (left.type != right.type) {
        return left.isNumeric() && right.isNumeric() && isNegligible(left.asFloat() - right.asFloat());
    }
    switch (left.type) {
        case Type::Nil: return true;
        case Type::Integer:
        case Type::Boolean: return left.asInteger() == right.asInteger();
        case Type::Float: return left.asFloat() == right.asFloat();
        case Type::String: return left.asString() == right.asString();
        case Type::Array: return arraysEqual(left.asArray(), right.asArray(), outer);
        case Type::Map: return mapsEqual(left.asMap(), right.asMap(), outer);
        case Type::Function: return left.functionHandle() == right.functionHandle();
    }
    return false;
}

}  // namespace

bool valuesEqual(const RubyValue& left, const RubyValue& right) {
    return areEqual(left, right, nullptr);
}

}  // namespace eskarn::ruby
