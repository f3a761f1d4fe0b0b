// One run: from source text to a LuaResult, however the chunk ends.

#include "lua/engine/interpreter.h"
#include "lua/syntax/lexer.h"
#include "lua/syntax/parser.h"
#include "runtime/ek/scope_exit.h"

namespace eskarn::lua {

ParsedChunk LuaVM::Impl::parseScript(const ek::string& source, const ek::string& chunkName,
                                     uint32_t addedColumns) {
    ParsedChunk chunk = Parser(tokenize(source, chunkName, addedColumns), chunkName).parseChunk();
    bindGlobalSlots(Resolver(chunkName).resolveChunk(chunk));
    return chunk;
}

void LuaVM::Impl::bindGlobalSlots(const ek::vector<GlobalUse>& uses) {
    for (const GlobalUse& use : uses) use.binding->globalSlot = resolveGlobalSlot(*use.name);
}

// A host function may start a run in the middle of another, so the walker's state is put back afterwards.
LuaResult LuaVM::Impl::run(const ek::string& source, const ek::string& chunkName, uint32_t addedColumns) {
    const Checkpoint start = checkpoint();
    const ek::scope_exit putBack([&] { restore(start); });
    callLine = 0;

    const auto failureAt = [&](unsigned int line, const ek::string& message) {
        return makeFailure(line == 0 ? message : chunkName + ":" + ek::to_string(line) + ": " + message);
    };
    try {
        return makeSuccess(executeChunk(parseScript(source, chunkName, addedColumns)));
    } catch (const ExitSignal& exit) {
        LuaResult result = makeSuccess(Value::makeInteger(exit.code));
        result.exitRequested = exit.code >= 0;
        if (result.exitRequested) result.exitCode = exit.code;
        return result;
    } catch (const BreakSignal& signal) {
        if (start.runningLoops > 0) throw;
        return failureAt(signal.line, "break outside a loop");
    } catch (const ProtectedRuntimeError& error) {
        return failureAt(error.line, error.message);
    } catch (const RuntimeError& error) {
        return failureAt(error.line, error.what());
    } catch (const ek::exception& error) {
        return failureAt(callLine, error.what());
    }
}

MultiValue LuaVM::Impl::executeChunk(const ParsedChunk& chunk) {
    const Flow flow = executeSharedBlock(chunk, nullptr, stack.size(), BlockRole::Plain);
    if (flow == Flow::Break) throw BreakSignal{breakLine};
    return flow == Flow::Return ? MultiValue::copyOf(stack.from(returned)) : MultiValue();
}

// Several values are the list they are, each in its place, nils among them: a table would lose the nils.
LuaResult LuaVM::Impl::makeSuccess(const MultiValue& values) {
    LuaResult result;
    if (values.size() == 1) {
        result.value = valueToPublic(values[0]);
    } else if (values.size() > 1) {
        result.value = valuesToPublic(values.span());
    }
    result.success = true;
    return result;
}

LuaResult LuaVM::Impl::makeFailure(ek::string error) {
    LuaResult result;
    result.error = ek::move(error);
    return result;
}

}  // namespace eskarn::lua
