// The three loops. Each iteration gets fresh slots, with the loop variables in the first of them.

#include "lua/engine/walker.h"
#include "lua/values/iterator.h"
#include "lua/values/operators.h"

namespace eskarn::lua {

// A break in a called function ends the innermost loop whose body is running, and arrives as an exception.
// Being the only function here with a handler, this one pays for it once a loop, not once an iteration.
LuaVM::Impl::Flow LuaVM::Impl::executeLoop(const Stmt& loop, Environment* env) {
    requireRoomToRecurse();
    const Checkpoint start = checkpoint();
    try {
        const Flow flow = loop.kind == StmtKind::While ? executeWhile(loop.as<WhileStmt>(), env)
                          : loop.kind == StmtKind::NumericFor
                              ? executeNumericFor(loop.as<NumericForStmt>(), env)
                              : executeGenericFor(loop.as<GenericForStmt>(), env);
        if (flow == Flow::Return) return flow;
    } catch (const BreakSignal&) {
        if (runningLoops == start.runningLoops) throw;  // it came from the condition or the bounds
    }
    restore(start);
    return Flow::Normal;
}

inline LuaVM::Impl::Flow LuaVM::Impl::executeLoopBody(const Block& body, Environment* env, size_t variables) {
    ++runningLoops;
    const Flow flow = executeBlock(body, env, variables, BlockRole::LoopBody);
    --runningLoops;
    return flow;
}

[[gnu::noinline]] LuaVM::Impl::Flow LuaVM::Impl::executeWhile(const WhileStmt& loop, Environment* env) {
    Flow flow = Flow::Normal;
    while (flow == Flow::Normal && evaluateCondition(*loop.condition, env)) {
        flow = executeLoopBody(loop.body, env, stack.size());
    }
    return flow;
}

[[gnu::noinline]] LuaVM::Impl::Flow LuaVM::Impl::executeNumericFor(const NumericForStmt& loop,
                                                                   Environment* env) {
    evaluateExpression(*loop.start, env);
    evaluateExpression(*loop.limit, env);
    if (loop.step) {
        evaluateExpression(*loop.step, env);
    } else {
        stack.pushNil().setInteger(1);
    }
    const Value* const bounds = stack.end() - 3;  // start, limit, step

    bool allIntegers = true;
    for (const Value& bound : ValueSpan(bounds, 3)) {
        if (!bound.isNumber()) failRuntime(loop.line, "numeric for loop expects numeric bounds");
        allIntegers &= bound.isInteger();
    }
    if (isNearZero(bounds[2].asFloat())) failRuntime(loop.line, "numeric for step cannot be zero");
    return allIntegers ? countIntegers(loop, env, bounds) : countFloats(loop, env, bounds);
}

// The counting loops read their bounds before the first iteration, which may move the stack.
LuaVM::Impl::Flow LuaVM::Impl::countIntegers(const NumericForStmt& loop, Environment* env,
                                             const Value* bounds) {
    const long long limit = bounds[1].integer();
    const long long step = bounds[2].integer();
    for (long long counter = bounds[0].integer(); step > 0 ? counter <= limit : counter >= limit;) {
        stack.pushNil().setInteger(counter);
        const Flow flow = executeLoopBody(loop.body, env, stack.size() - 1);
        if (flow != Flow::Normal) return flow;
        if (!ek::checked_add(counter, step, counter)) break;
    }
    return Flow::Normal;
}

LuaVM::Impl::Flow LuaVM::Impl::countFloats(const NumericForStmt& loop, Environment* env,
                                           const Value* bounds) {
    const double limit = bounds[1].asFloat();
    const double step = bounds[2].asFloat();
    for (double counter = bounds[0].asFloat();
         (step > 0 && counter <= limit) || (step < 0 && counter >= limit); counter += step) {
        stack.pushNil() = numericResult(counter);
        const Flow flow = executeLoopBody(loop.body, env, stack.size() - 1);
        if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
}

[[gnu::noinline]] LuaVM::Impl::Flow LuaVM::Impl::executeGenericFor(const GenericForStmt& loop,
                                                                   Environment* env) {
    const size_t iterator = stack.size();
    evaluateExpressionList(loop.iterators, env);
    stack.resizeTo(iterator + 1);
    if (!stack.top().is<IteratorState>()) failRuntime(loop.line, "generic for loop expects an iterator");
    // The value on the stack keeps the state, which stays where it is when the stack moves.
    IteratorState& state = stack.top().as<IteratorState>();

    Flow flow = Flow::Normal;
    while (flow == Flow::Normal) {
        const size_t variables = stack.size();
        stack.padTo(variables + loop.names.size());
        if (!state.nextIteratorItem({stack.at(variables), loop.names.size()})) break;
        flow = executeLoopBody(loop.body, env, variables);
    }
    return flow;
}

}  // namespace eskarn::lua
