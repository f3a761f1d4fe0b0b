// The three kinds of class record, and the one rule that decides both `catch` and `dynamic_cast`.
#include "runtime/abi/type_info.h"

#include "runtime/base/cstring.h"

// Defining a destructor here is what gives each class the vtable that the compiler's records name.
std::type_info::~type_info() = default;

bool std::type_info::operator==(const type_info& other) const noexcept {
    return this == &other || strcmp(name_, other.name_) == 0;
}

namespace __cxxabiv1 {

struct __class_type_info : std::type_info {
    ~__class_type_info() override;
};

struct __si_class_type_info : __class_type_info {
    ~__si_class_type_info() override;
    const type_info* single_base() const noexcept override { return base; }

    const type_info* base;
};

struct __vmi_class_type_info : __class_type_info {
    ~__vmi_class_type_info() override;
};

__class_type_info::~__class_type_info() = default;
__si_class_type_info::~__si_class_type_info() = default;
__vmi_class_type_info::~__vmi_class_type_info() = default;

}  // namespace __cxxabiv1

bool ek::abi::type_matches(const std::type_info* type, const std::type_info& target) noexcept {
    while (type && *type != target) type = type->single_base();
    return type != nullptr;
}

extern "C" void* __dynamic_cast(void* object, const std::type_info*, const std::type_info* target,
                                ptrdiff_t) {
    // What stands in front of the place that a vtable pointer points at.
    struct VtablePrefix {
        ptrdiff_t offset_to_top;
        const std::type_info* type;
    };

    if (!object || !target) return nullptr;
    const VtablePrefix& prefix = (*static_cast<const VtablePrefix**>(object))[-1];
    return ek::abi::type_matches(prefix.type, *target) ? static_cast<char*>(object) + prefix.offset_to_top
                                                       : nullptr;
}
