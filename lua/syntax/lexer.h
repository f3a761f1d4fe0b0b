// Turns the whole text of a chunk into tokens before any parsing starts.
#pragma once

#include "lua/syntax/token.h"
#include "runtime/ek/string_view.h"
#include "runtime/ek/vector.h"

namespace eskarn::lua {

// The list always ends with exactly one EndOfFile token. Throws through failParse.
ek::vector<Token> tokenize(ek::string_view source, const ek::string& chunkName);

}  // namespace eskarn::lua
