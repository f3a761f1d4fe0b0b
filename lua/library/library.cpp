// Binding the library. Every builtin is an ordinary value that a script may copy, replace or delete.

#include "lua/library/library.h"

#include "lua/library/builtin.h"

namespace eskarn::lua {
namespace {

// Makes the global table `name` out of the builtins called "name.key".
Table& bindLibrary(LuaVM::Impl& vm, const ek::string& name, BuiltinList builtins) {
    const Value library = makeTable();
    for (const Builtin& builtin : builtins) {
        const ek::string key = builtin.name + name.size() + 1;
        library.as<Table>().set(Value(key), makeBuiltinValue(builtin, key));
    }
    vm.setGlobalValue(name, library);
    return library.as<Table>();
}

}  // namespace

void bindDefaults(LuaVM::Impl& vm) {
    vm.setGlobalValue("_VERSION", Value("EskarnLua 0.2"));
    vm.bindFunction("print", print);
    for (const Builtin& builtin : kBaseFunctions)
        vm.setGlobalValue(builtin.name, makeBuiltinValue(builtin, builtin.name));

    bindLibrary(vm, "string", kStringLibrary);
    bindLibrary(vm, "table", kTableLibrary);
    bindLibrary(vm, "math", kMathLibrary);
    Table& io = bindLibrary(vm, "io", kIoLibrary);
    for (const char* stream : {"stderr", "stdout"}) {
        io.set(Value(stream), Value(new NativeObject(NativeObject::Kind::Stream, stream)));
    }
    bindLibrary(vm, "os", kOsLibrary);
}

}  // namespace eskarn::lua
