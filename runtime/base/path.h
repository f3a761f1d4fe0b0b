// File paths as a volume knows them: no leading slash, no "." or "..", and single forward slashes between
// the components, so that /a, a and ./x/../a are one file.
//
// A path is never cut to fit. One whose normalized form is longer than kMaxPathLength names no file, and
// every way in refuses it, so that it cannot reach a file of a shorter name.
#pragma once

#include "runtime/ek/string_view.h"

constexpr size_t kMaxPathLength = 240;

using PathBuffer = char[kMaxPathLength + 1];

// False, leaving "" in `output`, when the normalized form does not fit. `output` has room for a PathBuffer
// and may overlap `input`.
[[nodiscard]] bool normalize_path(ek::string_view input, char* output) noexcept;
