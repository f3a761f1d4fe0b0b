// The EskarnScript interpreter: its state, and the operations that builtins and the console call.
//
// The evaluators (script/core) and executors (script/exec) are small objects that work on this state. The
// constructor, which registers the library, is in script/builtins.
#pragma once

#include "runtime/ek/shared_ptr.h"
#include "runtime/ek/unordered_map.h"
#include "script/core/callable.h"
#include "script/core/context.h"
#include "script/core/errors.h"
#include "script/core/indexing.h"
#include "script/core/operators.h"
#include "script/core/parsed_line.h"
#include "script/exec/bytecode.h"

namespace eskarn::script {

struct BuiltinState;
struct CoroutineState;

// How a block ended. One that a soft error cuts short reports Return, and its value means nothing.
enum class BlockSignal : uint8_t { None, Return, Break };

// A base of its own, so that the names outlive every scope that binds them.
struct InternedNames {
    SymbolTable symbols;
};

class EskarnScript : public InternedNames, public ExecutionContext {
public:
    EskarnScript();
    ~EskarnScript();

    // Globals.
    void pushVariable(ek::string_view name, Variable value);
    void pushFunction(ek::string_view name, NativeFunction function);
    Variable pullVariable(ek::string_view name);  // throws "Variable not found"

    // Calls. The callee and the arguments must stay put until the call ends.
    Variable invokeCallableFast(const Variable& callee, Arguments arguments);
    Variable invokeCallable(const Variable& callee, const ek::vector<Variable>& arguments) {
        return invokeCallableFast(callee, asArguments(arguments));
    }

    // Nil for a missing element. A string indexed by a name gives that method of `string`, bound to it.
    Variable getIndexedValue(const Variable& container, const Variable& key);

    // Errors; errors.h tells how they travel.
    [[noreturn]] void throwError(ek::string_view message, ek::string_view nearText = {}) const;
    [[noreturn]] void rethrowAsScriptError(const ek::exception& error) const;  // from a handler for `error`
    void raiseScriptErrorSoft(ek::string message);
    bool shouldAbortForSoftRaisedError() const { return softErrorPending; }  // until its `pcall` clears it
    void clearSoftRaisedError();

    // Compiling. A program's names are interned here, so only this interpreter can run it.
    ek::vector<ParsedScriptLine> parseLines(ek::string_view source);
    BytecodeProgram compileToBytecode(ek::string_view source);  // as part of the running script
    BytecodeProgram compileToBytecode(ek::string_view source, ek::string_view sourcePath);

    // ESBC files.
    static ek::vector<uint8_t> serializeBytecode(const BytecodeProgram& program);
    BytecodeProgram deserializeBytecode(ek::span<const uint8_t> bytes, ek::string_view name);
    static void saveBytecode(const BytecodeProgram& program, const ek::string& path);
    BytecodeProgram loadBytecode(const ek::string& path);

    // Running.
    void runScript(ek::string_view source);
    Variable runBytecode(const BytecodeProgram& program);
    Variable runBytecodeProgram(const ek::shared_ptr<BytecodeProgram>& program);
    Variable executeBlock(const ek::vector<ek::string>& lines, size_t& index, BlockSignal& signal);

    // Script files.
    ek::string resolvePath(const ek::string& path) const;
    Variable readScriptFile(Arguments arguments) const;
    Variable loadScriptFile(Arguments arguments);  // the chunk, or nil and a message
    Variable runScriptFile(Arguments arguments);
    Variable runScriptFilePath(ek::string_view path);

    // Decay functions.
    void startCoroutine(const Variable& function, Arguments arguments);
    void killCoroutine();
    void serviceScheduledCoroutineTurnNoThrow() noexcept {
        if (scheduledCoroutine && !inCoroutineTurn) serviceScheduledCoroutineTurn();
    }

    // For the evaluators and executors.
    void setCurrentLine(const ParsedScriptLine& line) {
        currentLine = &line;
        currentTokenText = nullptr;
    }
    void keepCurrentToken() noexcept;  // for an error that may outlive the line it came from
    ScriptOrigin currentOrigin() const;

    // What a refused scalar attempt had already computed; see fast_evaluator.h.
    struct HandedOnValue {
        const FastExprNode* node;
        Variable value;
        bool settledAsScalar;
        uintptr_t furthestNode;  // the highest address of a node that its evaluation has handed on so far
    };
    ek::vector<HandedOnValue> handedOnValues;

    ek::shared_ptr<BuiltinState> builtinState;

private:
    struct ScriptFileCacheEntry {
        ek::string source;
        Variable callable;
    };

    BytecodeProgram compileToBytecodeInternal(ek::string_view source, const ScriptOrigin& origin);
    void replaceCoroutine(ek::shared_ptr<CoroutineState> successor);
    void serviceScheduledCoroutineTurn() noexcept;

    ek::string keptToken;
    ek::unordered_map<ek::string, ScriptFileCacheEntry> scriptFileCache;  // by resolved path

    ek::shared_ptr<CoroutineState> scheduledCoroutine;
    bool inCoroutineTurn = false;
};

// Whether a file can be opened at `path`.
bool pathExists(const ek::string& path);

}  // namespace eskarn::script
