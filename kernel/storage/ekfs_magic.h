// How an EKFS volume begins. The boot stage looks for this too, so the file depends on nothing.
#pragma once

#include <stdint.h>

constexpr uint8_t kEkfs32Magic[8] = "EKFS32";
constexpr uint8_t kEkfs64Magic[8] = "EKFS64";

constexpr bool begins_with_magic(const uint8_t* sector, const uint8_t (&magic)[8]) {
    for (uint8_t byte : magic) {
        if (*sector++ != byte) return false;
    }
    return true;
}

constexpr bool has_ekfs_magic(const uint8_t* sector) {
    return begins_with_magic(sector, kEkfs32Magic) || begins_with_magic(sector, kEkfs64Magic);
}
