// Iterator values: what pairs, ipairs and string.gmatch return and the generic for consumes.
//
// The position lives in the iterator, so a second loop over the same value carries on where the first
// stopped.
#pragma once

#include "lua/values/multi_value.h"
#include "lua/values/table.h"

namespace eskarn::lua {

class IteratorState : public Counted {
public:
    static constexpr ValueTag kTag = ValueTag::Iterator;

    // Fills as many of the loop variables (at least one, all nil) as it has values for. False at the end.
    virtual bool nextIteratorItem(ek::span<Value> variables) noexcept = 0;
};

Value makePreparedIterator(ek::vector<MultiValue> results);
Value makePairsIterator(Table& table);
Value makeIpairsIterator(Table& table);

}  // namespace eskarn::lua
