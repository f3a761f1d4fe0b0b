// Sorting by a script's comparator, asked as before(x, p): whether x, from later in the list, comes before p.
//
// For every comparator that is a consistent order, the result is the one that inserting the elements one by
// one gives (each moves left past every element that it comes before, from the nearest on). Only the order
// and the number of the calls differ. Whatever leaves a comparator call (an error, a break, an exit) leaves
// the sort at once, and the comparator is not asked again.
#pragma once

#include "lua/engine/interpreter.h"

namespace eskarn::lua {

// `comparator` must not lie on the value stack, which the calls may move. When a call fails, `elements`
// keeps its order.
void sortByComparator(ek::vector<Value>& elements, LuaVM::Impl& vm, const Value& comparator,
                      unsigned int line);

}  // namespace eskarn::lua
