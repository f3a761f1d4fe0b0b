// A growable array. Indices are not checked.
//
// Any argument may live inside the vector, even inside one of its elements: the source is always read
// before the old content is moved or released. Running out of memory halts the machine, except in
// the `try_` operations.
#pragma once

#include "runtime/base/checked.h"
#include "runtime/base/cstdlib.h"
#include "runtime/ek/growth.h"
#include "runtime/ek/utility.h"

namespace ek {

namespace detail {

// Room for `count` elements, or null.
template <class T>
T* vector_allocate(size_t count) noexcept {
    size_t bytes;
    // A count whose size in bytes `checked_multiply` rejects gives null, just as a failed `malloc`
    // does, so callers test for one kind of failure.
    return checked_multiply(count, sizeof(T), bytes) ? static_cast<T*>(ek::malloc(bytes)) : nullptr;
}

// Moves elements into raw storage and ends the old ones. The two ranges may overlap.
template <class T>
void relocate(T* to, T* from, size_t count) noexcept {
    if constexpr (is_trivially_copyable_v<T>) {
        ek::memmove(to, from, count * sizeof(T));
    } else {
        // When the target lies higher, the last element goes first, so none is overwritten before
        // it has moved: shifting three elements up by one handles indices 2, 1, 0. A lower target
        // needs the opposite order.
        const bool upward = to > from;
        for (size_t step = 0; step < count; ++step) {
            const size_t index = upward ? count - 1 - step : step;
            new (to + index) T(ek::move(from[index]));
            from[index].~T();
        }
    }
}

}  // namespace detail

// The first `size_` places hold live elements and the rest, up to `capacity_`, are raw storage.
// Without a block, `data_` is null and both counts are zero. Whatever raises the capacity moves
// the elements and so ends all pointers into them.
template <class T>
class vector {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    constexpr vector() noexcept = default;
    explicit vector(size_t count) noexcept { resize(count); }
    vector(size_t count, const T& value) noexcept { resize(count, value); }
    vector(std::initializer_list<T> items) noexcept : vector(items.begin(), items.end()) {}

    template <class Item>
    vector(Item* first, Item* last) noexcept {
        // `construct_at_end` does not check for room, so it is made here, exactly as much as
        // needed.
        reserve(static_cast<size_t>(last - first));
        construct_at_end(first, last);
    }

    vector(const vector& other) noexcept : vector(other.begin(), other.end()) {}
    // The members start out empty, so the swap leaves `other` empty.
    vector(vector&& other) noexcept { swap(other); }

    constexpr ~vector() {
        if (!data_) return;
        clear();
        ek::free(data_);
    }

    vector& operator=(const vector& other) noexcept {
        // The copy is finished before anything changes here. The temporary then carries the old
        // elements off and destroys them at the end of the statement.
        if (this != &other) vector(other).swap(*this);
        return *this;
    }
    vector& operator=(vector&& other) noexcept {
        // The temporary empties `other` first, so moving a vector onto itself gets its elements
        // back from the swap.
        vector(ek::move(other)).swap(*this);
        return *this;
    }

    void swap(vector& other) noexcept {
        ek::swap(data_, other.data_);
        ek::swap(size_, other.size_);
        ek::swap(capacity_, other.capacity_);
    }

    size_t size() const noexcept { return size_; }
    size_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }

    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T* begin() noexcept { return data_; }
    const T* begin() const noexcept { return data_; }
    T* end() noexcept { return data_ + size_; }
    const T* end() const noexcept { return data_ + size_; }
    T& operator[](size_t index) noexcept { return data_[index]; }
    const T& operator[](size_t index) const noexcept { return data_[index]; }
    T& front() noexcept { return data_[0]; }
    const T& front() const noexcept { return data_[0]; }
    T& back() noexcept { return data_[size_ - 1]; }
    const T& back() const noexcept { return data_[size_ - 1]; }

    // Takes exactly what is asked.
    [[nodiscard]] bool try_reserve(size_t capacity) noexcept {
        // Never shrinks. On failure the vector is left as it was.
        if (capacity <= capacity_) return true;
        T* grown = detail::vector_allocate<T>(capacity);
        if (!grown) return false;
        if (data_) {
            // `relocate` has already ended the old elements, so only their block remains to be
            // freed.
            detail::relocate(grown, data_, size_);
            ek::free(data_);
        }
        data_ = grown;
        capacity_ = capacity;
        return true;
    }

    // Makes room for `size` elements, doubling if memory allows, so that growing step by step stays linear.
    [[nodiscard]] bool try_grow(size_t size) noexcept {
        return size <= capacity_ ||
               detail::try_capacities(size, capacity_ * 2, [this](size_t room) { return try_reserve(room); });
    }

    [[nodiscard]] bool try_resize(size_t size) noexcept {
        if (!try_grow(size)) return false;
        // After this `size_` is at most `size`, so what follows only fills new places, and none
        // when shrinking: from 5 to 3 the fill covers nothing.
        truncate(size);
        if constexpr (is_integral_v<T>) {
            if (size > size_) ek::memset(end(), 0, (size - size_) * sizeof(T));
        } else {
            for (T *at = end(), *last = data_ + size; at != last; ++at) new (at) T();
        }
        size_ = size;
        return true;
    }

    // `fill` is taken by value, so it survives the growth even when it was copied from an element
    // of this vector.
    [[nodiscard]] bool try_resize(size_t size, T fill) noexcept {
        if (!try_grow(size)) return false;
        truncate(size);
        for (T *at = end(), *last = data_ + size; at != last; ++at) new (at) T(fill);
        size_ = size;
        return true;
    }

    [[nodiscard]] bool try_push_back(T value) noexcept {
        // An empty vector asks for room for 4 at once, and one of capacity 1 holding one element
        // asks for 4 rather than 2.
        if (size_ == capacity_ && !try_grow(ek::max(size_ + 1, kFirstCapacity))) return false;
        new (data_ + size_++) T(ek::move(value));
        return true;
    }

    void reserve(size_t capacity) noexcept { or_halt(try_reserve(capacity)); }
    void resize(size_t size) noexcept { or_halt(try_resize(size)); }
    void resize(size_t size, const T& fill) noexcept { or_halt(try_resize(size, fill)); }

    // Drops the elements from `size` on, last first.
    void truncate(size_t size) noexcept {
        // Trivially copyable types have trivial destructors, so lowering the size is enough. The
        // minimum keeps a larger `size` from growing the vector.
        if constexpr (is_trivially_copyable_v<T>) {
            size_ = ek::min(size, size_);
        } else {
            while (size_ > size) pop_back();
        }
    }
    void clear() noexcept { truncate(0); }

    // `value` is a copy, so it outlives the `clear`. The capacity is kept.
    void assign(size_t count, T value) noexcept {
        clear();
        resize(count, value);
    }
    template <class Item>
    void assign(Item* first, Item* last) noexcept {
        // The new content is built in its own block before the old is released, so the range may
        // lie in this vector.
        vector(first, last).swap(*this);
    }

    template <class... Arguments>
    T& emplace_back(Arguments&&... arguments) noexcept(noexcept(T(ek::forward<Arguments>(arguments)...))) {
        // Only a full vector needs the detour. With room to spare nothing moves, so the element
        // can be built in place even from arguments that refer to other elements.
        if (size_ == capacity_) [[unlikely]] {
            grow_and_push(ek::forward<Arguments>(arguments)...);
        } else {
            new (end()) T(ek::forward<Arguments>(arguments)...);
            ++size_;
        }
        return back();
    }
    void push_back(const T& value) noexcept { emplace_back(value); }
    void push_back(T&& value) noexcept { emplace_back(ek::move(value)); }
    // The vector must not be empty. It is already shorter when the destructor runs.
    void pop_back() noexcept { data_[--size_].~T(); }

    template <class... Arguments>
    T* emplace(const T* position, Arguments&&... arguments) {
        // Built before the gap opens, since the arguments may refer to elements that are about to
        // move.
        T value(ek::forward<Arguments>(arguments)...);
        return new (open_gap(position, 1)) T(ek::move(value));
    }
    T* insert(const T* position, T value) noexcept { return emplace(position, ek::move(value)); }

    template <class Item>
    T* insert(const T* position, Item* first, Item* last) noexcept {
        const auto count = static_cast<size_t>(last - first);
        if (position == end() && count <= capacity_ - size_) {  // nothing has to move
            construct_at_end(first, last);
            return end() - count;
        }
        // The range may lie in this vector, and opening the gap would move or free it, so it is
        // copied first.
        vector copies(first, last);
        T* gap = open_gap(position, count);
        // Relocating ends the elements of `copies`, so its size is set to zero and its destructor
        // frees only the block.
        detail::relocate(gap, copies.data_, ek::exchange(copies.size_, 0));
        return gap;
    }

    T* erase(const T* position) noexcept { return erase(position, position + 1); }
    T* erase(const T* first, const T* last) noexcept {
        T* gap = const_cast<T*>(first);
        // Necessary, not just quicker: with an empty range the tail would be relocated onto
        // itself, constructing each element over its own source and then destroying it.
        if (first == last) return gap;
        for (T* at = gap; at != last; ++at) at->~T();
        // Erasing places 1 and 2 of five ends those two, moves elements 3 and 4 down to 1 and 2,
        // and leaves a size of 3.
        detail::relocate(gap, const_cast<T*>(last), static_cast<size_t>(end() - last));
        size_ -= static_cast<size_t>(last - first);
        return gap;
    }

    bool operator==(const vector& other) const {
        if (size_ != other.size_) return false;
        for (size_t index = 0; index < size_; ++index) {
            if (!(data_[index] == other.data_[index])) return false;
        }
        return true;
    }

private:
    // Least capacity requested when pushing or inserting has to grow; `reserve` and `resize` do
    // not apply it.
    static constexpr size_t kFirstCapacity = 4;

    static void or_halt(bool succeeded) noexcept {
        if (!succeeded) ek::abort();
    }

    template <class... Arguments>
    [[gnu::noinline]] void grow_and_push(Arguments&&... arguments) {
        // The arguments may refer to an element in the block that growing frees, so the value is
        // complete before the growth starts.
        T value(ek::forward<Arguments>(arguments)...);
        or_halt(try_push_back(ek::move(value)));
    }

    // The caller must have made room. The size rises only at the end, so `end()` marks the start
    // of the new elements throughout.
    template <class Item>
    void construct_at_end(Item* first, Item* last) noexcept {
        const auto count = static_cast<size_t>(last - first);
        // Bytes are copied only when the items are of type `T` itself, const or not; other items
        // are converted one by one.
        if constexpr (is_trivially_copyable_v<T> && is_same_v<const Item, const T>) {
            ek::memmove(end(), first, count * sizeof(T));
        } else {
            for (T* at = end(); first != last; ++first) new (at++) T(*first);
        }
        size_ += count;
    }

    // Leaves `count` places of raw storage before `position`, already counted in the size.
    T* open_gap(const T* position, size_t count) noexcept {
        // Taken as an index before growing, because growth may free the block `position` points
        // into. A null position, as an empty vector without a block gives, means the end.
        const size_t index = position ? static_cast<size_t>(position - data_) : size_;
        // Without this the tail would be relocated onto itself, which destroys elements that are
        // not trivially copyable.
        if (count == 0) return data_ + index;
        or_halt(try_grow(ek::max(size_ + count, kFirstCapacity)));
        // Opening 2 places at index 2 of 5 elements moves elements 2 to 4 up to 4 to 6. The size
        // becomes 7, and the caller must construct places 2 and 3 before anything reads or
        // destroys them.
        detail::relocate(data_ + index + count, data_ + index, size_ - index);
        size_ += count;
        return data_ + index;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace ek
