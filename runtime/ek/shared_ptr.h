// Shared ownership by counting. The counts are plain integers: there is one thread.
//
// An assignment takes its source before it lets the old object go, since the source may live inside
// that object.
#pragma once

#include "runtime/ek/release.h"
#include "runtime/ek/utility.h"

namespace ek {

namespace detail {

class shared_control_block : public releasable {
public:
    size_t strong = 1;
    size_t weak = 1;  // the weak pointers, and one for all the owners together

    void release_strong() noexcept {
        if (--strong == 0) release_without_recursion();
    }
    void release_weak() noexcept {
        if (--weak == 0) delete this;
    }

private:
    virtual void destroy_object() noexcept = 0;

    void dispose() noexcept final {
        destroy_object();
        release_weak();
    }
};

// For an object that was allocated on its own.
template <class T>
class shared_control_block_impl final : public shared_control_block {
public:
    explicit shared_control_block_impl(T* object) noexcept : object_(object) {}

private:
    void destroy_object() noexcept override { delete object_; }

    T* object_;
};

// For `make_shared`: the object lies in the block.
template <class T>
class shared_object_block final : public shared_control_block {
public:
    template <class... Arguments>
    explicit shared_object_block(Arguments&&... arguments) : object(ek::forward<Arguments>(arguments)...) {}
    ~shared_object_block() override {}

    union {
        T object;
    };

private:
    void destroy_object() noexcept override { object.~T(); }
};

}  // namespace detail

template <class T>
class weak_ptr;

template <class T>
class shared_ptr {
public:
    constexpr shared_ptr() noexcept = default;
    constexpr shared_ptr(nullptr_t) noexcept {}

    template <class U>
    explicit shared_ptr(U* object) noexcept
        : block_(object ? new detail::shared_control_block_impl<U>(object) : nullptr), object_(object) {}

    // Shares `owner`'s object but points at `object`: a part of it, or itself under another type.
    template <class U>
    shared_ptr(const shared_ptr<U>& owner, T* object) noexcept : block_(owner.block_), object_(object) {
        if (block_) ++block_->strong;
    }

    shared_ptr(const shared_ptr& other) noexcept : shared_ptr(other, other.object_) {}
    shared_ptr(shared_ptr&& other) noexcept { swap(other); }

    template <class U>
    requires is_convertible_v<U*, T*> shared_ptr(shared_ptr<U> other)
    noexcept : block_(ek::exchange(other.block_, nullptr)), object_(other.object_) {}

    constexpr ~shared_ptr() {
        if (block_) block_->release_strong();
    }

    shared_ptr& operator=(shared_ptr other) noexcept {
        swap(other);
        return *this;
    }

    void swap(shared_ptr& other) noexcept {
        ek::swap(block_, other.block_);
        ek::swap(object_, other.object_);
    }
    void reset() noexcept { *this = nullptr; }

    T* get() const noexcept { return object_; }
    auto& operator*() const noexcept { return *object_; }
    T* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    bool operator==(nullptr_t) const noexcept { return !object_; }
    template <class U>
    bool operator==(const shared_ptr<U>& other) const noexcept {
        return object_ == other.get();
    }

private:
    template <class U>
    friend class shared_ptr;
    friend class weak_ptr<T>;
    template <class U, class... Arguments>
    friend shared_ptr<U> make_shared(Arguments&&...);

    // Takes over a reference that the caller has already counted.
    shared_ptr(detail::shared_control_block* block, T* object) noexcept : block_(block), object_(object) {}

    detail::shared_control_block* block_ = nullptr;
    T* object_ = nullptr;
};

template <class T, class... Arguments>
shared_ptr<T> make_shared(Arguments&&... arguments) {
    auto* block = new detail::shared_object_block<T>(ek::forward<Arguments>(arguments)...);
    return shared_ptr<T>(block, &block->object);
}

// Refers to a shared object without keeping it alive.
template <class T>
class weak_ptr {
public:
    constexpr weak_ptr() noexcept = default;
    weak_ptr(const shared_ptr<T>& owner) noexcept : weak_ptr(owner.block_, owner.object_) {}
    weak_ptr(const weak_ptr& other) noexcept : weak_ptr(other.block_, other.object_) {}
    weak_ptr(weak_ptr&& other) noexcept
        : block_(ek::exchange(other.block_, nullptr)), object_(other.object_) {}

    constexpr ~weak_ptr() {
        if (block_) block_->release_weak();
    }

    weak_ptr& operator=(weak_ptr other) noexcept {
        ek::swap(block_, other.block_);
        object_ = other.object_;
        return *this;
    }

    void reset() noexcept { *this = weak_ptr(); }
    bool expired() const noexcept { return !block_ || block_->strong == 0; }

    shared_ptr<T> lock() const noexcept {
        if (expired()) return nullptr;
        ++block_->strong;
        return shared_ptr<T>(block_, object_);
    }

private:
    weak_ptr(detail::shared_control_block* block, T* object) noexcept : block_(block), object_(object) {
        if (block_) ++block_->weak;
    }

    detail::shared_control_block* block_ = nullptr;
    T* object_ = nullptr;
};

}  // namespace ek
