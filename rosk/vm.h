// The embedding interface of EskarnRosk: what a host needs to run scripts and to offer them functions.
#pragma once

#include <stdint.h>

#include "rosk/value.h"
#include "runtime/ek/function.h"
#include "runtime/ek/shared_ptr.h"
#include "runtime/ek/unique_ptr.h"

namespace eskarn::ruby {

class RubyVM;
struct Program;

// A function of the host or the library. It reports an error by throwing an ek::exception.
using NativeFunction = ek::function<RubyValue(RubyVM&, const ek::vector<RubyValue>&)>;

enum class FunctionKind : uint8_t { Script, Native };

// The native functions that the machine performs itself, whatever their callback.
enum class Intrinsic : uint8_t { None, Error, ProtectedCall, TableSet };

// What a function value refers to.
struct RubyFunctionHandle {
    FunctionKind kind = FunctionKind::Script;
    Intrinsic intrinsic = Intrinsic::None;
    int32_t functionIndex = -1;
    ek::shared_ptr<Program> program;  // keeps a script function callable after the run that defined it
    NativeFunction callback;
    ek::string name;

    bool isNative() const noexcept { return kind == FunctionKind::Native; }
};

ek::shared_ptr<RubyFunctionHandle> makeScriptFunction(const ek::string& name, int32_t functionIndex,
                                                      const ek::shared_ptr<Program>& program);

struct RubyResult {
    bool success = false;
    RubyValue value;   // nil after a failure
    ek::string error;  // empty after a success

    static RubyResult failure(ek::string_view message, ek::string_view detail = {}) noexcept;
};

// An ERBC image: a compiled chunk as bytes.
struct RubyBytecode {
    ek::vector<uint8_t> bytes;
};

// One interpreter with its own globals. The run operations report every error in their result.
class RubyVM {
public:
    class Impl;

    RubyVM();
    ~RubyVM();
    RubyVM(RubyVM&& other) noexcept;
    RubyVM& operator=(RubyVM&& other) noexcept;

    void bindFunction(const ek::string& name, NativeFunction callback);
    void setGlobal(const ek::string& name, const RubyValue& value);
    // False, with `value` untouched, when the name is not defined.
    bool getGlobal(const ek::string& name, RubyValue& value) const;

    // Throws on a lexical or compile error.
    RubyBytecode compileScript(const ek::string& source, const ek::string& chunkName);
    // Leaves an existing file alone when the source does not compile. `error` may be null.
    bool writeBytecodeFile(const ek::string& source, const ek::string& outputPath,
                           const ek::string& chunkName, ek::string* error);

    RubyResult runScriptString(const ek::string& source, const ek::string& chunkName);
    RubyResult runScriptFile(const ek::string& path);
    RubyResult runBytecode(const RubyBytecode& bytecode);
    RubyResult runBytecodeFile(const ek::string& path);
    RubyResult runScriptFromBytecodeFile(const ek::string& path) { return runBytecodeFile(path); }

    static ek::string valueToString(const RubyValue& value) { return value.toString(); }

private:
    ek::unique_ptr<Impl> impl;
};

// The same operations as free functions.

inline void bindCppFunctionToRubyVM(RubyVM& vm, const ek::string& name, NativeFunction callback) {
    vm.bindFunction(name, ek::move(callback));
}

inline RubyResult runRubyScriptString(RubyVM& vm, const ek::string& source, const ek::string& chunkName) {
    return vm.runScriptString(source, chunkName);
}

inline RubyResult runRubyScriptFile(RubyVM& vm, const ek::string& path) {
    return vm.runScriptFile(path);
}

inline RubyResult runRubyBytecode(RubyVM& vm, const RubyBytecode& bytecode) {
    return vm.runBytecode(bytecode);
}

inline RubyResult runRubyScriptFromBytecodeFile(RubyVM& vm, const ek::string& path) {
    return vm.runScriptFromBytecodeFile(path);
}

inline RubyResult runRubyBytecodeFile(RubyVM& vm, const ek::string& path) {
    return vm.runBytecodeFile(path);
}

// Adds to the console's current line; a line feed sends it.
void writeEskarnBootText(ek::string_view text);

}  // namespace eskarn::ruby
