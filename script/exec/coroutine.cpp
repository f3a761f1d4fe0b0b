// Scheduling decay functions. At most one is scheduled; starting another replaces it.
#include "script/exec/coroutine.h"

namespace eskarn::script {

void EskarnScript::startCoroutine(const Variable& function, Arguments arguments) {
    auto state = ek::make_shared<CoroutineState>();
    state->callable = function;
    state->arguments = copyOfValues(arguments);
    replaceCoroutine(ek::move(state));
}

void EskarnScript::killCoroutine() {
    replaceCoroutine(nullptr);
}

// A decay function that replaces itself stops at once, in the middle of its statement.
void EskarnScript::replaceCoroutine(ek::shared_ptr<CoroutineState> successor) {
    scheduledCoroutine = ek::move(successor);
    if (inCoroutineTurn) throw CoroutineTerminated{};
}

void EskarnScript::serviceScheduledCoroutineTurn() noexcept {
    // A turn runs on top of the program's stack. It waits, rather than die of an overflow that is not its
    // own.
    constexpr size_t kStackForTurn = 256 * 1024;
    if (!ek::stack_has_room(kStackForTurn)) return;

    const ek::shared_ptr<CoroutineState> running = scheduledCoroutine;  // outlives being replaced
    inCoroutineTurn = true;
    swap(running->context);
    bool finished = true;
    try {
        finished = executeCoroutineTurn(*this, *running);
    } catch (...) {
        // Nobody is waiting for a decay function, so its errors only end it.
    }
    swap(running->context);
    inCoroutineTurn = false;
    currentTokenText = nullptr;
    if (finished && scheduledCoroutine.get() == running.get()) scheduledCoroutine.reset();
}

}  // namespace eskarn::script
