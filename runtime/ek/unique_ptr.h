// Sole ownership of one object.
#pragma once

#include "runtime/base/memory.h"
#include "runtime/ek/utility.h"

namespace ek {

// The call operator is the template, not the struct, so one deleter type serves every `T`. That
// lets a `unique_ptr<U>` convert to a `unique_ptr<T>` with the same `Deleter`.
struct default_delete {
    template <class T>
    void operator()(T* object) const noexcept {
        static_assert(sizeof(T) > 0, "cannot delete an incomplete type");
        delete object;
    }
};

// `Deleter` has no state.
template <class T, class Deleter = default_delete>
class unique_ptr {
public:
    constexpr unique_ptr() noexcept = default;
    constexpr unique_ptr(nullptr_t) noexcept {}
    explicit unique_ptr(T* object) noexcept : object_(object) {}
    unique_ptr(unique_ptr&& other) noexcept : object_(other.release()) {}

    // The object is later deleted through a `T*`, so when `U` derives from `T` and
    // `default_delete` is used, `T` needs a virtual destructor.
    template <class U>
    requires is_convertible_v<U*, T*> unique_ptr(unique_ptr<U, Deleter>&& other)
    noexcept : object_(other.release()) {}

    constexpr ~unique_ptr() {
        if (object_) Deleter()(object_);
    }

    unique_ptr& operator=(unique_ptr&& other) noexcept {
        // Moving a pointer onto itself is harmless: `release` empties it first, so `reset` finds
        // nothing to delete and puts the object back.
        reset(other.release());
        return *this;
    }

    void reset(T* object = nullptr) noexcept {
        // The new pointer is stored before the old object is deleted, so a destructor that looks
        // back at this pointer never sees the dying object. `object` must not be the one already
        // held.
        if (T* old = ek::exchange(object_, object)) Deleter()(old);
    }
    [[nodiscard]] T* release() noexcept { return ek::exchange(object_, nullptr); }

    T* get() const noexcept { return object_; }
    // With `auto&` the return type is worked out only on use, so the class can be instantiated for
    // `void`, where `T&` would not compile.
    auto& operator*() const noexcept { return *object_; }
    T* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    bool operator==(nullptr_t) const noexcept { return !object_; }

private:
    T* object_ = nullptr;
};

template <class T, class... Arguments>
unique_ptr<T> make_unique(Arguments&&... arguments) {
    return unique_ptr<T>(new T(ek::forward<Arguments>(arguments)...));
}

// Null when memory has run out, where `make_unique` would halt.
template <class T>
unique_ptr<T> try_make_unique() noexcept {
    void* block = ek::malloc(sizeof(T));
    // `T()` value-initialises, so a plain scalar starts at zero.
    return unique_ptr<T>(block ? new (block) T() : nullptr);
}

// Runs no destructor, so it suits only contents that need none.
struct free_delete {
    void operator()(void* block) const noexcept { ek::free(block); }
};

// Owns a block from `malloc`.
template <class T>
using malloc_ptr = unique_ptr<T, free_delete>;

}  // namespace ek
