// The run-time frame of one scope: its slots and the way up to the enclosing scope.
#pragma once

#include "lua/values/multi_value.h"

namespace eskarn::lua {

// A block that creates no function runs in a bare Environment on the native stack, with its slots on the
// value stack. Nothing can refer to it once the block has ended.
struct Environment {
    Value* slots;
    Environment* parent;
};

inline Environment* resolveLocalEnvironment(Environment* env, int32_t depth) noexcept {
#pragma nounroll  // the depth is seldom more than two
    for (; depth > 0; --depth) env = env->parent;
    return env;
}

// The environment of a block that creates functions, which may outlive it. Every block around such a block
// contains those functions too, so all the parents of a shared environment are shared.
struct SharedEnvironment final : Counted, Environment {
    SharedEnvironment(size_t slotCount, SharedEnvironment* enclosing) : sharedParent(enclosing) {
        while (store.size() < slotCount) store.push(Value());
        slots = store.data();
        parent = enclosing;
    }

    // The language lets no function be created directly in a loop body, only in a branch within it.
    bool isLoopBody = false;

private:
    Ref<SharedEnvironment> sharedParent;
    SmallValueStore<8> store;
};

// `env` must belong to a block that contains a function.
inline SharedEnvironment* requireSharedEnvironment(Environment* env) noexcept {
    return static_cast<SharedEnvironment*>(env);
}

}  // namespace eskarn::lua
