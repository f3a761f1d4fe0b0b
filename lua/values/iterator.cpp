// The three kinds of iterator.

#include "lua/values/iterator.h"

#include "lua/values/table_walk.h"

namespace eskarn::lua {
namespace {

class PreparedIterator final : public IteratorState {
public:
    explicit PreparedIterator(ek::vector<MultiValue> results) : results(ek::move(results)) {}

    bool nextIteratorItem(ek::span<Value> variables) noexcept override {
        if (index == results.size()) return false;
        const MultiValue& items = results[index++];
        // The shorter side decides. With three results and two variables the third result is
        // dropped; with one result the second variable stays nil. An empty result list still
        // counts as an item.
        for (size_t i = 0; i < ek::min(items.size(), variables.size()); ++i) variables[i] = items[i];
        return true;
    }

private:
    ek::vector<MultiValue> results;
    size_t index = 0;
};

class PairsIterator final : public IteratorState {
public:
    explicit PairsIterator(Table& table) : walk(table) {}

    bool nextIteratorItem(ek::span<Value> variables) noexcept override {
        // The key arrives through the first variable, while the value comes back as a pointer that
        // is null at the end of the walk.
        const Value* value = walk.next(variables[0]);
        if (value && variables.size() > 1) variables[1] = *value;
        return value != nullptr;
    }

private:
    TableWalk walk;
};

// The limit is fixed at the start: an element that becomes nil later is still yielded.
class IpairsIterator final : public IteratorState {
public:
    // In these initializers the name means the parameter, not the member. The member is a Ref, so
    // the table lives at least as long as its iterator.
    explicit IpairsIterator(Table& table) : table(&table), limit(table.sequenceLength()) {}

    bool nextIteratorItem(ek::span<Value> variables) noexcept override {
        if (index == limit) return false;
        // The index counts the items already yielded, so it is raised before use: a limit of 2
        // gives keys 1 and 2, then ends.
        variables[0] = Value::makeCount(++index);
        if (variables.size() > 1) variables[1] = table->at(index);
        return true;
    }

private:
    Ref<Table> table;
    size_t index = 0;
    size_t limit;
};

}  // namespace

Value makePreparedIterator(ek::vector<MultiValue> results) {
    return Value(new PreparedIterator(ek::move(results)));
}

Value makePairsIterator(Table& table) {
    return Value(new PairsIterator(table));
}

Value makeIpairsIterator(Table& table) {
    return Value(new IpairsIterator(table));
}

}  // namespace eskarn::lua
