// Making function values out of handles.

#include "lua/values/function.h"

#include "lua/values/errors.h"

namespace eskarn::lua {

Value makeFunctionValue(const ek::shared_ptr<LuaFunctionHandle>& handle) {
    if (!handle) {
        // The native function gets a fresh handle that is not null, so the call back into
        // makeFunctionValue goes only one level deep.
        return makeNativeFunction("", [](LuaVM&, ValueSpan, unsigned int line) -> MultiValue {
            failRuntime(line, "attempt to call an empty function");
        });
    }
    // The handle now owns itself, so it outlives the host's pointers while Values use it. Its
    // dispose moves self out, which breaks the cycle.
    handle->self = handle;
    return Value(handle.get());
}

Value makeNativeFunction(const ek::string& name, NativeFunction native) {
    const auto handle = ek::make_shared<LuaFunctionHandle>();
    handle->name = name;
    handle->native = ek::move(native);
    return makeFunctionValue(handle);
}

ek::string displayName(const LuaFunctionHandle* handle) noexcept {
    return handle && !handle->name.empty() ? handle->name : ek::string("anonymous");
}

}  // namespace eskarn::lua
