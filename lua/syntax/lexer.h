// Turns the whole text of a chunk into tokens before any parsing starts.
#pragma once

#include "lua/syntax/token.h"
#include "runtime/ek/string_view.h"
#include "runtime/ek/vector.h"

namespace eskarn::lua {

// The list always ends with exactly one EndOfFile token. Throws through failParse. The first line's columns
// are counted without the first `addedColumns`, which were not typed; the tokens there are at column 1.
ek::vector<Token> tokenize(ek::string_view source, const ek::string& chunkName, uint32_t addedColumns = 0);

}  // namespace eskarn::lua
