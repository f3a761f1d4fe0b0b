// How an EKFS volume begins. The boot stage looks for this too, so the file depends on nothing.
#pragma once

#include <stdint.h>

constexpr uint64_t kEkfs32Magic = 0x323353464B45;  // "EKFS32" and two NULs
constexpr uint64_t kEkfs64Magic = 0x343653464B45;  // "EKFS64"

inline bool has_ekfs_magic(const uint8_t* sector) {
    uint64_t magic;
    __builtin_memcpy(&magic, sector, sizeof magic);
    return magic == kEkfs32Magic || magic == kEkfs64Magic;
}
