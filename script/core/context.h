// Everything that belongs to one line of execution. The interpreter holds the running one; a decay function
// keeps its own, and the two change places for the length of a turn.
#pragma once

#include "script/core/callable.h"
#include "script/core/scopes.h"

namespace eskarn::script {

struct ExecutionContext {
    explicit ExecutionContext(ScopeLane lane = ScopeLane::Program) : scopes(lane) {}
    void swap(ExecutionContext& other) noexcept;

    void pushOrigin(const ScriptOrigin& origin) {
        if (!origin.scriptDirectory.empty()) scriptDirectoryStack.push_back(&origin.scriptDirectory);
        if (!origin.sourcePath.empty()) sourcePathStack.push_back(&origin.sourcePath);
    }
    void popOrigin(const ScriptOrigin& origin) noexcept {
        if (!origin.scriptDirectory.empty()) scriptDirectoryStack.pop_back();
        if (!origin.sourcePath.empty()) sourcePathStack.pop_back();
    }

    ScopeStack scopes;
    ek::vector<Arguments> varargStack;  // the extra arguments of each running variadic call

    // The innermost running script is last. The texts belong to whoever pushed them; none is empty.
    ek::vector<const ek::string*> scriptDirectoryStack;
    ek::vector<const ek::string*> sourcePathStack;

    size_t callDepth = 0;
    ek::vector<size_t> protectedCallDepths;  // callDepth at the start of each running `pcall`
    bool softErrorPending = false;
    size_t softErrorDepth = 0;
    ek::string softErrorMessage;

    // What an error would quote. Whoever runs other lines puts these back before those lines can be freed.
    const ParsedScriptLine* currentLine = nullptr;
    const ek::string* currentTokenText = nullptr;  // consumed last by the token-stream evaluator
};

// Makes `origin`, which must outlive the guard, the innermost running script.
class OriginGuard {
public:
    OriginGuard(ExecutionContext& context, const ScriptOrigin& origin) : context_(context), origin_(origin) {
        context.pushOrigin(origin);
    }
    OriginGuard(const OriginGuard&) = delete;
    ~OriginGuard() { context_.popOrigin(origin_); }

private:
    ExecutionContext& context_;
    const ScriptOrigin& origin_;
};

// Puts back the line and token that errors quote.
class ErrorContextGuard {
public:
    explicit ErrorContextGuard(ExecutionContext& context)
        : context_(context), line_(context.currentLine), token_(context.currentTokenText) {}
    ErrorContextGuard(const ErrorContextGuard&) = delete;
    ~ErrorContextGuard() {
        context_.currentLine = line_;
        context_.currentTokenText = token_;
    }

private:
    ExecutionContext& context_;
    const ParsedScriptLine* line_;
    const ek::string* token_;
};

}  // namespace eskarn::script
