// Reference counting with the count inside the object, so that a Value needs one word to share it.
//
// There is no collector: objects that refer to each other in a cycle are never freed.
#pragma once

#include "runtime/ek/release.h"
#include "runtime/ek/utility.h"

namespace eskarn::lua {

class Counted : public ek::releasable {
public:
    Counted() = default;
    Counted(const Counted&) = delete;

    void retain() noexcept { ++references; }
    void release() noexcept {
        if (--references == 0) release_without_recursion();
    }

private:
    size_t references = 0;
};

// One owner of a Counted object, or of nothing.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* object) noexcept : object(object) {
        if (object) object->retain();
    }
    Ref(Ref&& other) noexcept : object(ek::exchange(other.object, nullptr)) {}
    ~Ref() {
        if (object) object->release();
    }

    Ref& operator=(Ref other) noexcept {
        ek::swap(object, other.object);
        return *this;
    }

    T* get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }

private:
    T* object = nullptr;
};

}  // namespace eskarn::lua
