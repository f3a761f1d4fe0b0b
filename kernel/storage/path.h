// File paths. A volume knows each file by one normalized path: no leading slash, no "." or "..", and
// single forward slashes between the components.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr size_t kMaxPathLength = 240;
constexpr size_t kMaxPathComponents = 64;

using PathBuffer = char[kMaxPathLength + 1];

// Input beyond the two limits is dropped silently. `output` has room for a PathBuffer and may be `input`.
void normalize_path(const char* input, char* output);

uint32_t fs_hash_path(const char* path);
