// Runs an EskarnRosk image that may never end by itself.
#pragma once

#include "rosk/vm.h"

namespace eskarn::ruby {

// Throws the reader's error for a malformed image. Script errors are passed over.
void runBounded(const RubyBytecode& image);

}  // namespace eskarn::ruby
