// The facade: life of the interpreter, its globals, and running source text.

#include "lua/engine/interpreter.h"
#include "runtime/ek/stream.h"

namespace eskarn::lua {

LuaVM::LuaVM() : impl(ek::make_unique<Impl>(this)) {}

LuaVM::LuaVM(LuaVM&& other) noexcept {
    *this = ek::move(other);
}

LuaVM& LuaVM::operator=(LuaVM&& other) noexcept {
    impl = ek::move(other.impl);
    if (impl) impl->owner = this;
    return *this;
}

LuaVM::~LuaVM() = default;

void LuaVM::bindFunction(const ek::string& name, HostFunction callback) {
    impl->bindFunction(name, ek::move(callback));
}

void LuaVM::setGlobal(const ek::string& name, const LuaValue& value) {
    impl->setGlobalValue(name, impl->publicToValue(value));
}

bool LuaVM::getGlobal(const ek::string& name, LuaValue& out) const {
    const Value& value = impl->getGlobalValue(name);
    if (value.isNil()) return false;
    try {
        out = Impl::valueToPublic(value);
        return true;
    } catch (const ek::exception&) {
        return false;
    }
}

LuaResult LuaVM::runScriptString(const ek::string& source, const ek::string& chunkName,
                                 uint32_t addedColumns) {
    return impl->run(source, chunkName, addedColumns);
}

// A file may be larger than the memory left, and reading it then fails like the run itself.
LuaResult LuaVM::runScriptFile(const ek::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return Impl::makeFailure("unable to open script file: " + path);
    std::ostringstream source;
    try {
        source << file.rdbuf();
    } catch (const ek::exception& error) {
        return Impl::makeFailure(error.what());
    }
    file.close();
    return runScriptString(ek::move(source).str(), path);
}

}  // namespace eskarn::lua
