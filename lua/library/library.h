// The standard library as the engine sees it.
#pragma once

#include "lua/lua_vm.h"
#include "lua/values/native_object.h"

namespace eskarn::lua {

// Binds _VERSION, the base functions and the five library tables as ordinary globals.
void bindDefaults(LuaVM::Impl& vm);

// A method of a file or a console stream, or nil.
Value nativeObjectField(const NativeObject& object, ek::string_view name);

}  // namespace eskarn::lua
