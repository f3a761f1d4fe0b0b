// Reading object[key]: an element of a table, a method of a string, or a method of a native object.

#include "lua/engine/interpreter.h"
#include "lua/library/library.h"
#include "lua/values/operators.h"

namespace eskarn::lua {
namespace {

[[gnu::noinline]] void indexWithOtherKey(Value& table, const Value& index, unsigned int line) {
    TableKey key = index;
    if (!tryMakeKeyFromValue(key)) failRuntime(line, kUnusableIndex);
    table = table.as<Table>().get(key);
}

[[gnu::noinline]] void indexNativeObject(Value& object, const Value& key, unsigned int line) {
    if (!key.isString()) failRuntime(line, "userdata fields must be strings");
    object = nativeObjectField(object.as<NativeObject>(), key.text());
}

}  // namespace

void LuaVM::Impl::indexValue(Value& object, const Value& key, unsigned int line) {
    if (object.is<Table>()) {
        if (!key.isInteger() && !key.isString()) return indexWithOtherKey(object, key, line);
        object = object.as<Table>().get(key);
    } else if (object.isString()) {
        object = stringMethod(key, line);
    } else if (object.is<NativeObject>()) {
        indexNativeObject(object, key, line);
    } else {
        failAttempt(line, "index", object);
    }
}

// Whatever the global `string` holds at this moment, so scripts can add methods of their own.
const Value& LuaVM::Impl::stringMethod(const Value& key, unsigned int line) {
    const Value& library = globalValues[stringLibrarySlot];
    const Value* method = key.isString() && library.is<Table>() ? library.as<Table>().find(key) : nullptr;
    if (!method) failRuntime(line, "string indexing only supports library methods");
    return *method;
}

}  // namespace eskarn::lua
