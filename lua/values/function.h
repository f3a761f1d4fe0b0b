// What a function value refers to: native code, or a syntax tree with the environment it was created in.
#pragma once

#include "lua/values/environment.h"
#include "runtime/ek/function.h"
#include "runtime/ek/shared_ptr.h"

namespace eskarn::lua {

class LuaVM;
struct FunctionExpr;

// The last parameter is the source line of the call, for error messages.
using NativeFunction = ek::function<MultiValue(LuaVM&, ValueSpan, unsigned int)>;

// Functions are the only objects that scripts share with the host, so a handle has two kinds of owner: the
// host's shared pointers, and Values, which together hold one more shared pointer in `self`.
struct LuaFunctionHandle final : Counted {
    static constexpr ValueTag kTag = ValueTag::Function;
    enum class Kind : uint8_t { Script, Native };

    void dispose() noexcept override { const auto last = ek::move(self); }

    Kind kind = Kind::Native;
    ek::string name;
    NativeFunction native;
    ek::shared_ptr<FunctionExpr> body;
    Ref<SharedEnvironment> closure;
    size_t globalSlotCount = 0;  // the body uses no global slot from this one on
    ek::shared_ptr<LuaFunctionHandle> self;
};

// An empty handle, which only a host can supply, gives a function that fails when it is called.
Value makeFunctionValue(const ek::shared_ptr<LuaFunctionHandle>& handle);
Value makeNativeFunction(const ek::string& name, NativeFunction native);

// "anonymous" for a missing handle or name.
ek::string displayName(const LuaFunctionHandle* handle) noexcept;

}  // namespace eskarn::lua
