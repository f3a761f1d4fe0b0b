// PNG's row filters, which store each byte as its difference from a prediction.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace ek::png {

enum class Filter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth };

// `previous` is the unfiltered row above, all zeros for a first row, and `unit` the bytes in a pixel.
// False for an unknown filter.
bool unfilter_row_to(Filter filter, uint8_t* out, const uint8_t* row, const uint8_t* previous, size_t size,
                     size_t unit);

}  // namespace ek::png
