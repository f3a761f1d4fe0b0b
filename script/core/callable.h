// Function values: natives, script functions and loaded chunks.
#pragma once

#include "runtime/ek/function.h"
#include "runtime/ek/shared_ptr.h"
#include "runtime/ek/unique_ptr.h"
#include "script/core/builtin_id.h"
#include "script/core/value.h"

namespace eskarn::script {

class EskarnScript;
struct BytecodeProgram;
struct ParsedScriptLine;
struct Symbol;

using NativeFunction = ek::function<Variable(Arguments)>;

// The results of one call of a native, made one at a time, for a loop that need not hold them all.
class ResultStream {
public:
    virtual ~ResultStream() = default;
    virtual bool next(Variable& result) = 0;  // false after the last
};

using StreamOpener = ek::unique_ptr<ResultStream>(EskarnScript&, Arguments);

// Bodies simple enough to be evaluated without running their lines.
enum class FastBodyKind : uint8_t {
    None,
    ReturnOnly,     // return ...
    GuardedReturn,  // if ...; error('text'); end; return ...
};

// Where a piece of script came from. Either text may be empty.
struct ScriptOrigin {
    void setOrigin(ScriptOrigin origin) { *this = ek::move(origin); }

    ek::string scriptDirectory;
    ek::string sourcePath;
};

struct ScriptCallable final : SharedObject, ScriptOrigin {
    bool isNative = true;
    bool isDecay = false;
    bool isVariadic = false;
    bool isLoadedChunk = false;

    NativeFunction nativeFunction;
    StreamOpener* openStream = nullptr;  // for the few natives that can stream
    ek::string name;
    BuiltinId builtinId = BuiltinId::None;

    ek::vector<Symbol*> parameterNames;

    // The body is lines [bodyStartLine, bodyEndLine) of the program. It runs as the chunk, when it has one;
    // a function declared outside the bytecode executor has none, and its lines are walked instead.
    static constexpr uint32_t kNoChunk = UINT32_MAX;
    ek::shared_ptr<BytecodeProgram> program;
    uint32_t chunkIndex = kNoChunk;
    uint32_t bodyStartLine = 0;
    uint32_t bodyEndLine = 0;

    FastBodyKind fastBodyKind = FastBodyKind::None;
    const ParsedScriptLine* fastGuardLine = nullptr;
    const ParsedScriptLine* fastReturnLine = nullptr;
    ek::string fastGuardMessage;
};

inline ScriptCallable& Variable::asFunction() const {
    return *static_cast<ScriptCallable*>(object());
}

// The arguments beyond the parameters.
inline Arguments extraArguments(const ScriptCallable& callable, Arguments arguments) {
    const size_t named = ek::min(callable.parameterNames.size(), arguments.size());
    return Arguments(arguments.data() + named, arguments.size() - named);
}

// None for anything but a native that has an id.
inline BuiltinId builtinIdOf(const Variable& value) {
    return value.isFunction() ? value.asFunction().builtinId : BuiltinId::None;
}

// Without an id, the native gets the one that belongs to its name.
Variable makeNativeCallable(NativeFunction function, ek::string_view name = {},
                            BuiltinId id = BuiltinId::None);

// A function that runs the whole program, and takes no arguments.
Variable makeLoadedChunk(ek::shared_ptr<BytecodeProgram> program);

}  // namespace eskarn::script
