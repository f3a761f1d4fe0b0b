// Sorting by the default order in O(n log n) comparisons, whether or not the rule is consistent.
//
// Where every element has the same kind the rule is consistent, so any stable sort gives the insertion's
// result. Otherwise the insertion itself is carried out, on a balanced tree of positions: every subtree
// knows its least key of each kind, and so whether it holds an element that the newcomer does not come
// before. The newcomer then goes in after the last such element, found in one descent.

#include "lua/library/default_order.h"

#include "lua/values/errors.h"
#include "lua/values/operators.h"
#include "runtime/base/math.h"
#include "runtime/ek/algorithm.h"

namespace eskarn::lua {
namespace {

// What the rule reads of a value. A string is read where it lies, in the list being sorted, so that sorting
// makes no copy of a text whose size the script decides.
struct SortKey {
    enum class Kind : uint8_t { Integer, Float, NaN, Other };

    explicit SortKey(const Value& value) : text(value) {
        if (value.isInteger()) {
            kind = Kind::Integer;
        } else if (value.isNumber()) {
            kind = isnan(value.asFloat()) ? Kind::NaN : Kind::Float;
        }
        integer = value.isInteger() ? value.integer() : 0;
        number = value.isNumber() ? value.asFloat() : 0;
    }
    bool isNumber() const noexcept { return kind != Kind::Other; }

    Kind kind = Kind::Other;
    long long integer;
    double number;  // of both kinds of number, NaN included
    TextOf text;    // numbers meet other values by their text
};

bool textIsLess(const SortKey& a, const SortKey& b) noexcept {
    return ek::string_view(a.text) < ek::string_view(b.text);
}

bool comesBefore(const SortKey& x, const SortKey& p) noexcept {
    if (!x.isNumber() || !p.isNumber()) return textIsLess(x, p);
    if (x.kind == SortKey::Kind::Integer && p.kind == SortKey::Kind::Integer) return x.integer < p.integer;
    return x.number < p.number;
}

constexpr size_t kNone = SIZE_MAX;

// The elements of a subtree that the rule can stop at: the least of each kind, or kNone.
struct Least {
    size_t integer = kNone;
    size_t number = kNone;  // of the floats that are not NaN
    size_t other = kNone;   // by text, of the values that are not numbers
    size_t text = kNone;    // by text, of all
    bool hasNaN = false;
};

class InsertionOrder {
public:
    explicit InsertionOrder(const ek::vector<SortKey>& keys) : keys(keys) {
        if (!nodes.try_resize(keys.size())) failOutOfMemory(kSortingTable);
    }

    // Inserts each element in turn, as the insertion sort does.
    ek::vector<size_t> order() {
        for (size_t element = 0; element < keys.size(); ++element) insert(element);
        ek::vector<size_t> elements;
        if (!elements.try_reserve(keys.size())) failOutOfMemory(kSortingTable);
        ek::vector<size_t> path;
        for (size_t node = root; node != kNone || !path.empty();) {
            for (; node != kNone; node = nodes[node].left) path.push_back(node);
            node = path.back();
            path.pop_back();
            elements.push_back(node);
            node = nodes[node].right;
        }
        return elements;
    }

private:
    struct Node {
        size_t left = kNone;
        size_t right = kNone;
        uint32_t priority = 0;
        size_t size = 1;
        Least least;
    };

    void insert(size_t element) {
        nodes[element].priority = nextPriority();
        refresh(element);
        size_t front, back;
        split(root, placeFor(keys[element]), front, back);
        root = join(join(front, element), back);
    }

    // How many elements stay in front of `x`: those up to the last that `x` does not come before.
    size_t placeFor(const SortKey& x) const {
        size_t node = root;
        size_t passed = 0;
        while (node != kNone) {
            const Node& here = nodes[node];
            if (here.right != kNone && holdsStop(nodes[here.right].least, x)) {
                passed += sizeOf(here.left) + 1;
                node = here.right;
            } else if (!comesBefore(x, keys[node])) {
                return passed + sizeOf(here.left) + 1;
            } else {
                node = here.left;
            }
        }
        return passed;
    }

    // Whether a subtree holds an element that `x` does not come before.
    bool holdsStop(const Least& least, const SortKey& x) const noexcept {
        const auto stopsAt = [&](size_t element) {
            return element != kNone && !comesBefore(x, keys[element]);
        };
        if (!x.isNumber()) return stopsAt(least.text);
        if (stopsAt(least.other) || least.hasNaN) return true;
        if (x.kind == SortKey::Kind::NaN) return least.integer != kNone || least.number != kNone;
        return stopsAt(least.integer) || stopsAt(least.number);
    }

    void refresh(size_t node) noexcept {
        Node& here = nodes[node];
        here.size = 1 + sizeOf(here.left) + sizeOf(here.right);
        here.least = leastOfOne(node);
        for (const size_t child : {here.left, here.right}) {
            if (child != kNone) combine(here.least, nodes[child].least);
        }
    }

    Least leastOfOne(size_t element) const noexcept {
        Least least;
        least.text = element;
        switch (keys[element].kind) {
            case SortKey::Kind::Integer: least.integer = element; break;
            case SortKey::Kind::Float: least.number = element; break;
            case SortKey::Kind::NaN: least.hasNaN = true; break;
            case SortKey::Kind::Other: least.other = element; break;
        }
        return least;
    }

    void combine(Least& into, const Least& from) const noexcept {
        const auto keepLesser = [&](size_t& kept, size_t candidate, auto isLess) {
            if (candidate != kNone && (kept == kNone || isLess(keys[candidate], keys[kept])))
                kept = candidate;
        };
        keepLesser(into.integer, from.integer,
                   [](const SortKey& a, const SortKey& b) { return a.integer < b.integer; });
        keepLesser(into.number, from.number,
                   [](const SortKey& a, const SortKey& b) { return a.number < b.number; });
        keepLesser(into.other, from.other, textIsLess);
        keepLesser(into.text, from.text, textIsLess);
        into.hasNaN |= from.hasNaN;
    }

    // The first `count` elements of the tree go to `front`, the others to `back`.
    //
    // Only a script that ordered its values after the sequence of priorities could make the tree deep; split
    // and join then meet the stack guard rather than the end of the stack.
    void split(size_t node, size_t count, size_t& front, size_t& back) {
        requireRoomToRecurse();
        if (node == kNone) {
            front = back = kNone;
            return;
        }
        Node& here = nodes[node];
        if (sizeOf(here.left) < count) {
            split(here.right, count - sizeOf(here.left) - 1, here.right, back);
            front = node;
        } else {
            split(here.left, count, front, here.left);
            back = node;
        }
        refresh(node);
    }

    size_t join(size_t front, size_t back) {
        requireRoomToRecurse();
        if (front == kNone) return back;
        if (back == kNone) return front;
        if (nodes[front].priority > nodes[back].priority) {
            nodes[front].right = join(nodes[front].right, back);
            refresh(front);
            return front;
        }
        nodes[back].left = join(front, nodes[back].left);
        refresh(back);
        return back;
    }

    size_t sizeOf(size_t node) const noexcept { return node == kNone ? 0 : nodes[node].size; }

    // The shape of the tree, and with it the depth of split and join, is left to chance, not to the script.
    uint32_t nextPriority() noexcept {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    }

    const ek::vector<SortKey>& keys;
    ek::vector<Node> nodes;  // one for each element, by its place in the input
    size_t root = kNone;
    uint32_t seed = 2463534242u;
};

// Numbers by value; any other pair by its texts. Only used where all the values have one kind.
bool comesBefore(const Value& a, const Value& b) noexcept {
    if (a.isNumber() && b.isNumber()) return numberIsLess(a, b);
    return a.text() < b.text();
}

// All integers, all floats that are not NaN, or all strings.
bool haveOneConsistentOrder(const ek::vector<Value>& values) noexcept {
    if (values.empty()) return true;
    const ValueTag tag = values[0].tag();
    if (tag != ValueTag::Integer && tag != ValueTag::Float && tag != ValueTag::String) return false;
    for (const Value& value : values) {
        if (value.tag() != tag || (tag == ValueTag::Float && isnan(value.asFloat()))) return false;
    }
    return true;
}

}  // namespace

void sortByDefaultOrder(ek::vector<Value>& elements) {
    if (haveOneConsistentOrder(elements)) {
        const bool sorted = ek::try_sort(elements.begin(), elements.end(),
                                         [](const Value& a, const Value& b) { return comesBefore(a, b); });
        if (!sorted) failOutOfMemory(kSortingTable);
        return;
    }
    ek::vector<SortKey> keys;
    if (!keys.try_reserve(elements.size())) failOutOfMemory(kSortingTable);
    for (const Value& element : elements) keys.push_back(SortKey(element));

    ek::vector<Value> sorted;
    if (!sorted.try_reserve(elements.size())) failOutOfMemory(kSortingTable);
    for (const size_t element : InsertionOrder(keys).order()) sorted.push_back(ek::move(elements[element]));
    elements = ek::move(sorted);
}

}  // namespace eskarn::lua
