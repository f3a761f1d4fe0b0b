// The order in which table.sort puts values when it is given no comparator.
//
// Two numbers compare by value, any other pair by text. Where that rule is no consistent order, the result
// depends on which pairs are compared: a NaN comes before nothing and nothing comes before it, and numbers
// and texts can go round in a circle (9 before 10, "10" before "5", "5" before 9). The result is always the
// one that inserting the elements one by one gives: each moves left past every element that it comes
// before, from the nearest on, and stops at the first that it does not.
#pragma once

#include "lua/values/value.h"
#include "runtime/ek/vector.h"

namespace eskarn::lua {

void sortByDefaultOrder(ek::vector<Value>& elements);

}  // namespace eskarn::lua
