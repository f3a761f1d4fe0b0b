// Growing the value stack, and pushing what may lie on it.

#include "lua/engine/value_stack.h"

#include "runtime/base/checked.h"
#include "runtime/ek/vector.h"

namespace eskarn::lua {

// The copy comes first because `value` may lie in the old array, which grow() frees.
Value& ValueStack::pushWhileGrowing(const Value& value) {
    Value copy(value);
    grow(1);
    return *new (next++) Value(ek::move(copy));
}

// Room for all the runs is made at once, so the stack moves at most once and the loop below can
// push without checking.
void ValueStack::pushCopies(std::initializer_list<ValueSpan> runs) {
    size_t count = 0;
    for (const ValueSpan run : runs) count += run.size();
    // The old bounds are kept as integers, to recognise runs from the stack after its array has
    // been freed.
    const auto before = reinterpret_cast<uintptr_t>(base);
    const auto used = reinterpret_cast<uintptr_t>(next);
    makeRoom(count);
    for (const ValueSpan run : runs) {
        const Value* value = run.data();
        const auto place = reinterpret_cast<uintptr_t>(value);
        // A run that began 3 values above the old base is read from base + 3. Runs from elsewhere
        // keep their address.
        if (place >= before && place < used) value = base + (place - before) / sizeof(Value);  // it moved
        for (const Value* const last = value + run.size(); value != last; ++value) new (next++) Value(*value);
    }
}

void ValueStack::grow(size_t count) {
    const size_t used = size();
    const size_t capacity = static_cast<size_t>(limit - base);
    size_t needed;
    // A sum that overflows must not wrap to a small size that would pass for enough.
    if (!ek::checked_add(used, count, needed)) needed = SIZE_MAX;

    Value* fresh = nullptr;
    size_t granted = 0;
    const auto tryCapacity = [&](size_t wanted) {
        fresh = ek::detail::vector_allocate<Value>(wanted);
        granted = wanted;
        return fresh != nullptr;
    };
    // Nothing has been changed up to here, so a failure leaves the stack as it was.
    if (!ek::detail::try_capacities(needed, ek::max(capacity * 2, kFirstCapacity), tryCapacity))
        throw ek::runtime_error("out of memory while growing the value stack");

    ek::detail::relocate(fresh, base, used);
    // Slots of running blocks are raw pointers into the old array; each keeps its distance from
    // the base.
    for (StackEnvironment* env = attached; env; env = env->attachedBefore)
        env->slots = fresh + (env->slots - base);
    ek::free(base);
    base = fresh;
    next = fresh + used;
    limit = fresh + granted;
}

}  // namespace eskarn::lua
