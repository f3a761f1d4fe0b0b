// The state of one interpreter, and the tree walker that runs on it.
//
// Expressions leave their values on the value stack; statements leave it as they found it, except that a
// return leaves its results on top. Return and break travel outwards as a Flow, not as exceptions.
#pragma once

#include "lua/engine/value_stack.h"
#include "lua/library/patterns.h"
#include "lua/lua_vm.h"
#include "lua/syntax/resolver.h"
#include "lua/values/function.h"
#include "lua/values/table.h"
#include "runtime/base/stack_guard.h"
#include "runtime/ek/stream.h"

namespace eskarn::lua {

class LuaVM::Impl {
public:
    explicit Impl(LuaVM* owner);
    ~Impl();
    static Impl& of(LuaVM& vm) { return *vm.impl; }

    LuaVM* owner;
    PatternCache patterns;

    // Globals and open files (interpreter.cpp). A name keeps its slot for good, even when it is set to nil.
    size_t resolveGlobalSlot(const ek::string& name);
    const Value& getGlobalValue(const ek::string& name) { return globalAt(name); }
    void setGlobalValue(const ek::string& name, Value value) { globalAt(name) = ek::move(value); }
    void closeOnShutdown(const ek::shared_ptr<ek::io::fstream>& file);

    // Crossing to and from the host (bridge.cpp).
    Value publicToValue(const LuaValue& value);
    static LuaValue valueToPublic(const Value& value);
    static LuaValue::Array valuesToPublic(ValueSpan values);
    void bindFunction(const ek::string& name, HostFunction callback);

    // Running a chunk (run.cpp).
    ParsedChunk parseScript(const ek::string& source, const ek::string& chunkName, uint32_t addedColumns = 0);
    LuaResult run(const ek::string& source, const ek::string& chunkName, uint32_t addedColumns);
    static LuaResult makeFailure(ek::string error);

    // Calls on behalf of builtins (calls.cpp). The protected one returns what pcall does. The callee and the
    // arguments may be those of the builtin.
    MultiValue callValue(const Value& callee, ValueSpan arguments, unsigned int line);
    MultiValue callProtected(const Value& callee, ValueSpan arguments, unsigned int line);

    // The walker's state that an exception leaves behind. Whoever catches one and carries on restores it: the
    // loops, pcall and a run.
    struct Checkpoint {
        ValueStack::Mark stack;
        size_t runningLoops;
        unsigned int callLine;
    };
    Checkpoint checkpoint() const { return {stack.mark(), runningLoops, callLine}; }
    void restore(const Checkpoint& saved) noexcept;

private:
    enum class Flow : uint8_t { Normal, Break, Return };

    Value& globalAt(const ek::string& name);

    // walker.h. An expression pushes one value; a list pushes all the results of a call in its last place.
    // Places on the value stack are passed as positions (see value_stack.h).
    enum class BlockRole : uint8_t { Plain, LoopBody };
    inline Value& variableAt(const Binding& binding, Environment* env) noexcept;
    inline const Value& valueOfLeaf(const Expr& leaf, Environment* env) noexcept;
    inline void evaluateExpression(const Expr& expression, Environment* env);
    inline void evaluateExpressionList(const ExprList& expressions, Environment* env);
    inline bool evaluateCondition(const Expr& condition, Environment* env);
    inline Flow executeReturn(const ReturnStmt& statement, Environment* env);
    inline Flow executeStatements(const Block& block, Environment* env);
    inline Flow executeBlock(const Block& block, Environment* enclosing, size_t initialSlots, BlockRole role);

    // bridge.cpp
    Value admitFunction(const ek::shared_ptr<LuaFunctionHandle>& handle);

    // run.cpp
    void bindGlobalSlots(const ek::vector<GlobalUse>& uses);
    MultiValue executeChunk(const ParsedChunk& chunk);
    static LuaResult makeSuccess(const MultiValue& values);

    // statements.cpp
    Flow executeSharedBlock(const Block& block, Environment* enclosing, size_t initialSlots, BlockRole role);
    Flow executeStatement(const Stmt& statement, Environment* env);
    Flow executeIf(const IfStmt& statement, Environment* env);
    void declareFunction(const FunctionDeclarationStmt& declaration, Environment* env);

    // assignment.cpp
    void executeAssignment(const AssignmentStmt& assignment, Environment* env);
    void assignConcatenation(const AssignTarget& target, const BinaryExpr& joined, Environment* env);
    void assignTarget(const AssignTarget& target, size_t value, Environment* env);
    Table& pushTableAndKey(const AssignTarget& target, Environment* env);

    // loops.cpp
    Flow executeLoop(const Stmt& loop, Environment* env);
    Flow executeWhile(const WhileStmt& loop, Environment* env);
    Flow executeNumericFor(const NumericForStmt& loop, Environment* env);
    Flow countIntegers(const NumericForStmt& loop, Environment* env, const Value* bounds);
    Flow countFloats(const NumericForStmt& loop, Environment* env, const Value* bounds);
    Flow executeGenericFor(const GenericForStmt& loop, Environment* env);
    Flow executeLoopBody(const Block& body, Environment* env, size_t variables);

    // expressions.cpp
    void evaluateOther(const Expr& expression, Environment* env);
    void evaluateOperands(const BinaryExpr& binary, Environment* env);
    void evaluateUnary(const UnaryExpr& unary, Environment* env);
    void evaluateBinary(const BinaryExpr& binary, Environment* env);
    void evaluateTable(const TableExpr& constructor, Environment* env);

    // indexing.cpp. Replaces `object` with object[key].
    void indexValue(Value& object, const Value& key, unsigned int line);
    const Value& stringMethod(const Value& key, unsigned int line);

    // calls.cpp. A call replaces the callee and the arguments above it with the results.
    enum class Results : uint8_t { First, All };  // the first of none is nil
    void evaluateCall(const CallExpr& call, Environment* env, Results wanted);
    void callHandle(size_t callee, unsigned int line, Results wanted);
    void callNative(size_t callee, unsigned int line);
    void pushScriptFunction(const char* name, const FunctionExpr& function, Environment* env);

    ek::unordered_map<ek::string, size_t> globalSlots;
    ek::vector<Value> globalValues;
    size_t stringLibrarySlot = 0;
    static constexpr size_t kFirstOpenFilesSweep = 16;
    ek::vector<ek::weak_ptr<ek::io::fstream>> openFiles;  // and some that are closed or gone
    size_t sweepOpenFilesAt = kFirstOpenFilesSweep;

    ValueStack stack;
    size_t returned = 0;         // with Flow::Return: the results, from here to the top of the stack
    unsigned int breakLine = 0;  // with Flow::Break
    size_t runningLoops = 0;     // loop bodies being executed, in all the calls in progress
    unsigned int callLine = 0;   // of the innermost script call in progress; 0 for none
};

}  // namespace eskarn::lua
