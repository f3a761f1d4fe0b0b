// Sorting by a script's comparator, asked as before(x, p): whether x, from later in the list, comes before p.
//
// The result is the one that inserting the elements one by one gives (each moves left past every element
// that it comes before, from the nearest on), for every comparator that is a consistent order; and when
// the sort fails, its error is the one that inserting raises. Only the order and the number of the calls
// differ, so a comparator that fails on some pairs may go unasked about them where inserting would ask.
#pragma once

#include "lua/engine/interpreter.h"

namespace eskarn::lua {

// `comparator` must not lie on the value stack, which the calls may move.
void sortByComparator(ek::vector<Value>& elements, LuaVM::Impl& vm, const Value& comparator,
                      unsigned int line);

}  // namespace eskarn::lua
