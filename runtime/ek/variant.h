// A value of exactly one of several types.
//
// A new value is built before the old one is destroyed, since its source may live inside the old one.
// Asking for an alternative that is not held is a broken invariant and halts.
#pragma once

#include "runtime/base/cstdlib.h"
#include "runtime/ek/utility.h"

namespace ek {

// Holds nothing, so all its values are equal. Placed first, it gives a variant a default state
// that costs nothing to build.
struct monostate {
    constexpr bool operator==(const monostate&) const noexcept { return true; }
};

template <class... Types>
class variant {
public:
    template <size_t Index>
    using alternative = __type_pack_element<Index, Types...>;

    template <class T>
    static constexpr bool can_hold = (is_same_v<T, Types> || ...);

    // Counts the types passed over until the first match: for `C` in `variant<A, B, C>`, `A` makes
    // it 1, `B` makes it 2 and `C` stops the fold. A type listed twice has the index of its first
    // place.
    template <class T>
    requires can_hold<T>
    static constexpr size_t index_of() noexcept {
        size_t index = 0;
        (void)((!is_same_v<T, Types> && ++index) && ...);
        return index;
    }

    variant() noexcept { construct<alternative<0>>(); }

    // The type must match an alternative exactly once reference and const are gone. Nothing is
    // converted: an `int` does not fit a `variant<long>`.
    template <class T>
    requires can_hold<remove_cvref_t<T>> variant(T&& value)
    noexcept { construct<remove_cvref_t<T>>(ek::forward<T>(value)); }

    variant(const variant& other) noexcept {
        other.visit([&]<class T>(const T& value) { construct<T>(value); });
    }
    // `other` keeps its alternative, now moved from, and its own destructor still ends it.
    variant(variant&& other) noexcept { take(other); }
    ~variant() { destroy(); }

    // `other` is already a separate value when the body starts, so destroying the old one cannot
    // harm the source, even in self-assignment.
    variant& operator=(variant other) noexcept {
        destroy();
        take(other);
        return *this;
    }

    // Goes through a temporary, so `T` must be movable, and the arguments may refer to the value
    // being replaced.
    template <class T, class... Arguments>
    T& emplace(Arguments&&... arguments) {
        *this = variant(T(ek::forward<Arguments>(arguments)...));
        return as<T>();
    }

    size_t index() const noexcept { return index_; }

    template <class T>
    T* get_if() noexcept {
        return index_ == index_of<T>() ? &as<T>() : nullptr;
    }
    template <class T>
    const T* get_if() const noexcept {
        return const_cast<variant*>(this)->template get_if<T>();
    }

    // Calls `action` with the value that is held.
    template <class Action>
    void visit(Action&& action) {
        (void)((index_ == index_of<Types>() && (action(as<Types>()), true)) || ...);
    }
    // The action receives a const reference, so the cast does not let it change the value.
    template <class Action>
    void visit(Action&& action) const {
        const_cast<variant*>(this)->visit([&](const auto& value) { action(value); });
    }

private:
    static constexpr size_t storage_size() noexcept {
        size_t largest = 0;
        ((largest = ek::max(largest, sizeof(Types))), ...);
        return largest;
    }

    // Does not check what is held; callers compare `index_` first or have just constructed a `T`.
    // The launder is needed because the storage was declared as bytes and is reused for different
    // objects.
    template <class T>
    T& as() noexcept {
        return *__builtin_launder(reinterpret_cast<T*>(storage_));
    }

    // Ends nothing, so the storage must be raw: either fresh or just after `destroy`.
    template <class T, class... Arguments>
    void construct(Arguments&&... arguments) noexcept {
        new (storage_) T(ek::forward<Arguments>(arguments)...);
        index_ = index_of<T>();
    }

    void take(variant& other) noexcept {
        other.visit([&]<class T>(T& value) { construct<T>(ek::move(value)); });
    }

    // Leaves `index_` naming the dead value, so a `construct` must follow unless the variant
    // itself is ending. Otherwise the value would be destroyed twice.
    void destroy() noexcept {
        visit([]<class T>(T& value) { value.~T(); });
    }

    alignas(Types...) unsigned char storage_[storage_size()];
    size_t index_;
};

// Const follows the argument: a pointer to a const variant yields a pointer to a const value.
template <class T, class Variant>
requires(remove_const_t<Variant>::template can_hold<T>) auto* get_if(Variant* value) noexcept {
    return value->template get_if<T>();
}

template <class T, class Variant>
requires(remove_const_t<Variant>::template can_hold<T>) auto& get(Variant& value) noexcept {
    auto* held = value.template get_if<T>();
    if (!held) ek::abort();
    return *held;
}

// Looks up by type once the index is translated, and so halts like the `get` above when another
// alternative is held.
template <size_t Index, class Variant>
auto& get(Variant& value) noexcept {
    return ek::get<typename Variant::template alternative<Index>>(value);
}

}  // namespace ek
