// The hash of a normalized path.
#include "kernel/storage/path.h"

#include "kernel/storage/hash_index.h"
#include "runtime/base/cstring.h"

uint32_t fs_hash_path(const char* path) {
    return hash_bytes(path, strlen(path));
}
