// Run-time type records, laid out as the compiler emits them.
#pragma once

#include "runtime/base/language.h"

namespace std {

class type_info {
public:
    virtual ~type_info();

    // The one base of a class with plain single inheritance; null for every other type.
    virtual const type_info* single_base() const noexcept { return nullptr; }

    const char* name() const noexcept { return name_; }
    bool operator==(const type_info& other) const noexcept;

private:
    const char* name_;
};

}  // namespace std

namespace ek::abi {

// Whether `type` is `target` or derives from it by single inheritance alone. A class with several or
// virtual bases matches only itself, so a match never has to adjust a pointer.
bool type_matches(const std::type_info* type, const std::type_info& target) noexcept;

}  // namespace ek::abi
