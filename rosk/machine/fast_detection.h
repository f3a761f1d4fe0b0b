// Recognises functions that are one expression, perhaps behind one guard, and builds their trees.
#pragma once

#include "rosk/program.h"

namespace eskarn::ruby {

// Sets the function's fast fields afresh. Its local slots must have been assigned.
void detectFastMode(CompiledFunction& function, const Program& program, bool isMain);

// Appends the tree of the instructions [begin, end) to `nodes`. False, perhaps with nodes left behind, unless
// they compute exactly one value from constants, parameters, globals and operators, in a tree that is shallow
// enough to be evaluated by recursion.
bool buildFastExpressionRange(const CompiledFunction& function, const Program& program, size_t begin,
                              size_t end, ek::vector<FastNode>& nodes, int& root);

}  // namespace eskarn::ruby
