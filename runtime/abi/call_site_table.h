// Reads the table that the compiler leaves for each function with handlers or cleanups.
#pragma once

#include "runtime/abi/type_info.h"

namespace ek::abi {

// Where a function wants an exception delivered.
struct Landing {
    bool exists = false;
    uint32_t pad = 0;
    int32_t selector = 0;  // which catch clause matched; 0 when there is only cleaning up to do
};

// `call_site` counts from 1; 0 or less means that the call in progress has no landing pad.
Landing find_landing(const uint8_t* table, int32_t call_site, const std::type_info* thrown) noexcept;

}  // namespace ek::abi
