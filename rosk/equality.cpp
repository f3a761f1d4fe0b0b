// Equality. A pair of containers that is met again counts as equal: had it differed the first time, the
// comparison would be over.
#include "rosk/container_path.h"
#include "rosk/numbers.h"
#include "rosk/operations.h"

namespace eskarn::ruby {
namespace {

// Any two values but a pair of arrays or of maps.
bool leavesEqual(const RubyValue& left, const RubyValue& right) {
    using Type = RubyValue::Type;
    if (left.type != right.type) {
        return left.isNumeric() && right.isNumeric() && isNegligible(left.asFloat() - right.asFloat());
    }
    switch (left.type) {
        case Type::Integer:
        case Type::Boolean: return left.asInteger() == right.asInteger();
        case Type::Float: return left.asFloat() == right.asFloat();
        case Type::String: return left.asString() == right.asString();
        case Type::Function: return left.functionHandle() == right.functionHandle();
        default: return left.isNil();
    }
}

// One walk over two containers.
class Comparison {
public:
    bool areEqual(const RubyValue& left, const RubyValue& right, const ContainerPath* outer);

private:
    using Pair = ek::pair<const void*, const void*>;

    struct PairHash {
        uint64_t operator()(const Pair& pair) const noexcept {
            const ek::hash<const void*> hash;
            return hash(pair.first) * 31 + hash(pair.second);
        }
    };

    // Most comparisons end before they have met this many pairs, and so allocate nothing.
    static constexpr size_t kPairsWithoutRecord = 1000;

    bool arraysEqual(const RubyValue::Array& left, const RubyValue::Array& right, const ContainerPath* outer);
    bool mapsEqual(const RubyValue::Map& left, const RubyValue::Map& right, const ContainerPath* outer);
    bool wasMetBefore(Pair pair) noexcept;

    size_t pairsMet = 0;
    ek::unordered_map<Pair, bool, PairHash> record;
};

// Without the record, containers that share their parts would be walked once for every path through them,
// which for a dozen that all refer to each other takes hours.
bool Comparison::wasMetBefore(Pair pair) noexcept {
    if (++pairsMet <= kPairsWithoutRecord) return false;
    if (!record.try_reserve(record.size() + 1)) return record.contains(pair);
    return !record.emplace(pair).second;
}

bool Comparison::arraysEqual(const RubyValue::Array& left, const RubyValue::Array& right,
                             const ContainerPath* outer) {
    const ContainerPath path(outer, &left, &right);
    if (!path.mayEnter() || wasMetBefore({&left, &right})) return true;
    if (left.size() != right.size()) return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (!areEqual(left[i], right[i], &path)) return false;
    }
    return true;
}

bool Comparison::mapsEqual(const RubyValue::Map& left, const RubyValue::Map& right,
                           const ContainerPath* outer) {
    const ContainerPath path(outer, &left, &right);
    if (!path.mayEnter() || wasMetBefore({&left, &right})) return true;
    if (left.size() != right.size()) return false;
    for (const auto& [key, value] : left) {
        const RubyValue* other = right.get(key);
        if (!other || !areEqual(value, *other, &path)) return false;
    }
    return true;
}

bool Comparison::areEqual(const RubyValue& left, const RubyValue& right, const ContainerPath* outer) {
    if (left.isArray() && right.isArray()) return arraysEqual(left.asArray(), right.asArray(), outer);
    if (left.isMap() && right.isMap()) return mapsEqual(left.asMap(), right.asMap(), outer);
    return leavesEqual(left, right);
}

// Kept out of valuesEqual, whose common cases then register no exception frame.
[[gnu::noinline]] bool containersEqual(const RubyValue& left, const RubyValue& right) {
    return Comparison().areEqual(left, right, nullptr);
}

}  // namespace

bool valuesEqual(const RubyValue& left, const RubyValue& right) {
    return left.isArray() || left.isMap() ? containersEqual(left, right) : leavesEqual(left, right);
}

}  // namespace eskarn::ruby
