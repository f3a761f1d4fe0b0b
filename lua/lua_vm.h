// The embedding interface of EskarnLua: an interpreter whose globals last from one run to the next.
//
// A run never throws: syntax errors, run-time errors and os.exit all come back in its LuaResult.
#pragma once

#include "lua/lua_value.h"
#include "runtime/ek/function.h"
#include "runtime/ek/unique_ptr.h"

namespace eskarn::lua {

struct LuaResult {
    bool success = false;
    LuaValue value;  // nil, the one value returned, or an array of several
    ek::string error;
    bool exitRequested = false;  // os.exit was called with a code of 0 or more
    int32_t exitCode = 0;
};

// An ELBC container: a chunk name and source text whose syntax has been checked.
using LuaBytecode = ek::vector<unsigned char>;

class LuaVM {
public:
    class Impl;
    using HostFunction = ek::function<LuaValue(LuaVM&, const ek::vector<LuaValue>&)>;

    LuaVM();
    LuaVM(LuaVM&& other) noexcept;
    LuaVM& operator=(LuaVM&& other) noexcept;
    ~LuaVM();  // closes the files that scripts left open

    // An ek::exception thrown by the callback becomes the script error "name: message".
    void bindFunction(const ek::string& name, HostFunction callback);

    void setGlobal(const ek::string& name, const LuaValue& value);
    // False, with `out` untouched, when the global is nil or holds something a LuaValue cannot.
    bool getGlobal(const ek::string& name, LuaValue& out) const;
    static ek::string valueToString(const LuaValue& value) { return value.toString(); }

    // `addedColumns` is for a source made from a typed line by putting text in front: how many more columns
    // its first line has than the line as typed. A syntax error there is then placed as the user sees it,
    // and one inside the added text at column 1.
    LuaResult runScriptString(const ek::string& source, const ek::string& chunkName,
                              uint32_t addedColumns = 0);
    LuaResult runScriptFile(const ek::string& path);

    // Throws ek::runtime_error on a syntax error.
    LuaBytecode compileScript(const ek::string& source, const ek::string& chunkName);
    // On failure stores the reason in `error`, which may be null.
    bool writeBytecodeFile(const ek::string& source, const ek::string& outputPath,
                           const ek::string& chunkName, ek::string* error);
    LuaResult runBytecode(const LuaBytecode& bytecode);
    LuaResult runBytecodeFile(const ek::string& path);
    LuaResult runScriptFromBytecodeFile(const ek::string& path) { return runBytecodeFile(path); }

private:
    ek::unique_ptr<Impl> impl;
};

inline void bindCppFunctionToLuaVM(LuaVM& vm, const ek::string& name, LuaVM::HostFunction callback) {
    vm.bindFunction(name, ek::move(callback));
}
inline LuaResult runLuaScriptString(LuaVM& vm, const ek::string& source, const ek::string& chunkName) {
    return vm.runScriptString(source, chunkName);
}
inline LuaResult runLuaScriptFile(LuaVM& vm, const ek::string& path) {
    return vm.runScriptFile(path);
}
inline LuaResult runLuaBytecode(LuaVM& vm, const LuaBytecode& bytecode) {
    return vm.runBytecode(bytecode);
}
inline LuaResult runLuaBytecodeFile(LuaVM& vm, const ek::string& path) {
    return vm.runBytecodeFile(path);
}
inline LuaResult runLuaScriptFromBytecodeFile(LuaVM& vm, const ek::string& path) {
    return vm.runBytecodeFile(path);
}

}  // namespace eskarn::lua
