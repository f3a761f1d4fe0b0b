// File paths of the mounted volume: the normalized form of the runtime, and the hash that indexes it.
#pragma once

#include <stdint.h>

#include "runtime/base/path.h"

uint32_t fs_hash_path(const char* path);
