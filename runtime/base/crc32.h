// The CRC-32 of PNG chunks and GPT headers (polynomial 0xEDB88320, inverted at both ends).
#pragma once

#include "runtime/base/language.h"

namespace ek {

// To sum data that comes in pieces, pass the result for the earlier pieces as `so_far`.
uint32_t crc32(const void* data, size_t size, uint32_t so_far = 0) noexcept;

}  // namespace ek
