// Expression statements and function declarations.
#include "script/exec/statements.h"

#include "script/core/calls.h"
#include "script/core/line_evaluation.h"
#include "script/core/token_evaluator.h"
#include "script/exec/assignment.h"

namespace eskarn::script {
namespace {

// Unlike other calls, `assert(...)` as a statement has no value.
bool isAssertion(EskarnScript& vm, const FastExpression& expression) {
    if (!expression.isCall()) return false;
    // The symbol is null when the callee is not a plain name. The name is looked up as it stands
    // now, so an `assert` that the script has replaced keeps its value.
    const Symbol* name = expression.root().left().symbol;
    return name && builtinIdOf(vm.scopes.resolveVariable(name)) == BuiltinId::Assert;
}

// The keys of `function name[key]...(`.
void readTargetKeys(EskarnScript& vm, TokenEvaluator& tokens, ValueBuffer& keys) {
    while (tokens.accept('[')) {
        keys.push(tokens.evaluateExpression());
        // The keys are incomplete then, so the caller must test for the error before it uses them.
        if (vm.shouldAbortForSoftRaisedError()) return;
        if (!tokens.accept(']')) tokens.reject("Expected closing bracket in function target", "]");
    }
}

void readParameters(TokenEvaluator& tokens, ScriptCallable& callable) {
    if (!tokens.accept('(')) tokens.reject("Expected '(' after function target", "(");
    // `(a, b, ...)` gives two names and sets `isVariadic`. `...` has to come last, and a comma
    // must be followed by a name or by `...`.
    for (bool closed = tokens.accept(')'); !closed;) {
        if (tokens.acceptWord("...")) {
            callable.isVariadic = true;
            if (!tokens.accept(')')) tokens.reject("Expected ')' after function parameters", ")");
            break;
        }
        Symbol* name = tokens.acceptName();
        if (!name) tokens.reject("Expected function parameter name", ")");
        callable.parameterNames.push_back(name);
        closed = tokens.accept(')');
        if (!closed && !tokens.accept(','))
            tokens.reject("Expected ',' or ')' after function parameter", ")");
    }
    tokens.expectEnd("Unexpected token after function declaration");
}

void attachBody(ScriptCallable& callable, const FunctionBody& body) {
    callable.isNative = false;
    callable.program = body.program;
    callable.chunkIndex = body.chunk;
    // `endLine` is the line of the closing `end`, so equal values mean an empty body. A range that
    // does not fit the program's lines is not stored, and the callable is left with its chunk
    // alone.
    if (body.startLine > body.endLine || body.endLine > body.program->lines.size()) return;
    callable.bodyStartLine = static_cast<uint32_t>(body.startLine);
    callable.bodyEndLine = static_cast<uint32_t>(body.endLine);
    prepareFastCallableBody(callable);
}

}  // namespace

void executeStatement(EskarnScript& vm, const ParsedScriptLine& line, Variable& value) {
    if (line.isAssignment()) return executeAssignment(vm, line, value);
    if (line.statementExpr.valid()) {
        // Asked before the call, because the call itself could give the name another meaning.
        const bool discarded = isAssertion(vm, line.statementExpr);
        value = evaluateFastExpression(vm, line.statementExpr);
        if (discarded) value = Variable();
    } else if (!line.tokens.empty()) {
        TokenEvaluator tokens(vm, line, 0);
        value = tokens.evaluateExpression();
        tokens.expectEnd("Unexpected trailing token");
    }
}

void declareFunction(EskarnScript& vm, const ParsedScriptLine& line, const FunctionBody& body,
                     const ScriptOrigin& origin) {
    // The name follows one word in a plain declaration and two in a decay function's.
    TokenEvaluator tokens(vm, line, line.kind == ScriptLineKind::Function ? 1 : 2);
    Symbol* name = tokens.acceptName();
    if (!name) tokens.reject("Expected function target", "function");
    ValueBuffer keys;
    readTargetKeys(vm, tokens, keys);
    // Nothing has been bound yet, so a soft error in a key leaves the target as it was.
    if (vm.shouldAbortForSoftRaisedError()) return;

    Variable function = Variable::makeFunction();
    ScriptCallable& callable = function.asFunction();
    callable.isDecay = line.kind == ScriptLineKind::DecayFunction;
    callable.setOrigin(origin);
    readParameters(tokens, callable);
    attachBody(callable, body);

    if (keys.values().empty()) {
        vm.scopes.bind(name, line.scopeTarget) = ek::move(function);
        return;
    }
    const Variable* existing = vm.scopes.resolveExistingVariableFastMutable(name);
    Variable root = existing ? *existing : Variable::makeTable();
    // For `function ui[a][b]()` the walk goes from `ui` as far as the container under `a`, and the
    // function is stored there under `b`.
    setIndexedValue(walkToLastContainer(vm, root, keys.values(), true), keys.values().back(), function, true);
    // Binds in the scope that the line names, even if the root was found in another one.
    vm.scopes.bind(name, line.scopeTarget) = ek::move(root);
}

size_t declareWalkedFunction(EskarnScript& vm, const SharedProgram& program, size_t index) {
    const ParsedScriptLine& line = program->lines[index];
    // Found before anything is declared, so a body that is never closed binds no function.
    const size_t end = findMatchingEnd(line);
    declareFunction(vm, line, {program, ScriptCallable::kNoChunk, index + 1, end}, vm.currentOrigin());
    return end + 1;
}

// Follows the chain of branches and evaluates each condition only when those before it were false.
// The result is kNoLine when no branch is taken.
size_t findTakenBranch(EskarnScript& vm, const ek::vector<ParsedScriptLine>& lines, size_t head) {
    for (; head != ParsedScriptLine::kNoLine; head = lines[head].nextBranch) {
        if (lines[head].kind == ScriptLineKind::Else || evaluateLineCondition(vm, lines[head], "if")) break;
        // The result is then the branch whose condition raised the error, so the caller must test
        // for it before running a body.
        if (vm.shouldAbortForSoftRaisedError()) break;
    }
    return head;
}

size_t findMatchingEnd(const ParsedScriptLine& head) {
    if (head.endLine != ParsedScriptLine::kNoLine) return head.endLine;
    if (head.kind == ScriptLineKind::Repeat) fail("Missing 'until' for repeat block");
    // `fail` does not return, so no value is needed after it.
    fail(head.kind == ScriptLineKind::If ? "Missing 'end' for if block" : "Missing 'end' for block");
}

}  // namespace eskarn::script
