// Reads and evaluates the heads of `for` loops.
#include "script/exec/loop_heads.h"

#include "script/core/fast_evaluator.h"
#include "script/core/token_evaluator.h"

namespace eskarn::script {
namespace {

// Evaluates a loop head once and then hands out the loop's values turn by turn. LoopCounter keeps
// start, limit and step. RowSource reads the names, settles whether it can walk the argument of
// `pairs` or `ipairs` directly, and picks a form that `nextEntry` follows and `next` spreads over
// the names. The executor decides between tokens and prepared expressions. After a soft error both
// objects keep their default members, which yield no turn at all.
constexpr size_t kFirstBoundToken = 3;  // for name = start, limit[, step]

void readBoundsFromTokens(EskarnScript& vm, const ParsedScriptLine& head, ValueBuffer& bounds) {
    TokenEvaluator tokens(vm, head, kFirstBoundToken);
    bounds.push(tokens.evaluateExpression());
    // The buffer then holds fewer than two bounds. The constructor tests the same condition before
    // it reads any.
    if (vm.shouldAbortForSoftRaisedError()) return;
    if (!tokens.accept(',')) tokens.reject("Expected ',' after for start value", ",");
    bounds.push(tokens.evaluateExpression());
    if (tokens.accept(',')) bounds.push(tokens.evaluateExpression());
    // Refuses a fourth expression, as in `for i = 1, 9, 2, 5`.
    tokens.expectEnd("Unexpected token after for clause");
}

// Leaves `tokens` at the first token after `in`. In `for k, v in pairs(t)` the names are tokens 1
// and 3, `in` is 4, and the position returned to the caller's reader is 5, at `pairs`.
ek::vector<Symbol*> readLoopNames(TokenEvaluator& tokens) {
    ek::vector<Symbol*> names;
    while (!tokens.atEnd()) {
        names.push_back(tokens.acceptName());
        if (!names.back()) tokens.reject("Expected loop variable name");
        if (!tokens.accept(',')) break;
    }
    if (!tokens.acceptWord("in")) tokens.reject("Expected 'in' in generic for loop", "in");
    return names;
}

// Pairs or Ipairs when the loop walks that call's argument by itself, instead of making the call.
BuiltinId directIterator(EskarnScript& vm, const ParsedScriptLine& head, size_t iterator, Executor executor) {
    if (executor == Executor::TreeWalker) {
        if (!head.iteratesOneCall) return BuiltinId::None;
    } else {
        if (head.forInIterator == BuiltinId::None || !head.forInExpr.valid()) return BuiltinId::None;
        if (executor == Executor::DecayTurn) return head.forInIterator;  // goes by the word alone
    }
    // Asks what the name stands for now, so a script that has given `pairs` another meaning gets
    // its own function called. Other builtins count as None and take the ordinary path too.
    const BuiltinId id = builtinIdOf(vm.scopes.resolveVariable(head.nameAt(iterator)));
    return id == BuiltinId::Pairs || id == BuiltinId::Ipairs ? id : BuiltinId::None;
}

// The x of `pairs(x)`, whose name is the token at `iterator`.
Variable evaluateDirectArgument(EskarnScript& vm, const ParsedScriptLine& head, size_t iterator,
                                Executor executor) {
    // When `forInIterator` is set, `forInExpr` holds only the argument, not the call around it.
    if (executor != Executor::TreeWalker) return evaluateFastExpression(vm, head.forInExpr);
    // Skips the name and the opening parenthesis: with `pairs` at token 5, the argument starts at
    // 7.
    TokenEvaluator tokens(vm, head, iterator + 2);
    Variable container = tokens.evaluateExpression();
    if (!tokens.accept(')')) tokens.expectEnd("Expected ',' or ')' after function argument");
    return container;
}

}  // namespace

LoopCounter::LoopCounter(EskarnScript& vm, const ParsedScriptLine& head, Executor executor) {
    if (!head.isNumericFor()) fail("Expected loop variable name");  // only in a damaged ESBC file
    ValueBuffer buffer;
    if (head.forBounds.empty() || executor == Executor::TreeWalker) {
        readBoundsFromTokens(vm, head, buffer);
    } else {
        for (const FastExpression& bound : head.forBounds) {
            if (!vm.shouldAbortForSoftRaisedError()) buffer.push(evaluateFastExpression(vm, bound));
        }
    }
    // Must come before the bounds are read, as some may be missing. The defaults, counter 1 and
    // limit 0, end the loop before its first turn.
    if (vm.shouldAbortForSoftRaisedError()) return;
    const Arguments bounds = buffer.values();
    // For `for i = 10, 1, -4` the counter gives 10, 6 and 2, then stops at -2, which is below the
    // limit.
    counter_ = toIntClamped(bounds[0]);
    limit_ = toIntClamped(bounds[1]);
    if (bounds.size() > 2) step_ = toIntClamped(bounds[2]);
    // A zero step would never bring the counter past its limit.
    if (step_ == 0) fail("for loop step must not be 0");
}

RowSource::RowSource(EskarnScript& vm, const ParsedScriptLine& head, Executor executor) {
    TokenEvaluator tokens(vm, head, 1);
    names_ = readLoopNames(tokens);
    // `tokens` now stands at the iterator, and its position is used again below, so nothing may be
    // read from it in between.
    const BuiltinId id = directIterator(vm, head, tokens.position(), executor);
    if (id == BuiltinId::Ipairs && executor == Executor::Bytecode && tryStartStream(vm, head.forInExpr))
        return;

    Variable iterated;
    if (id != BuiltinId::None) {
        // Three ways to the value. A direct iterator needs only its argument. A prepared
        // expression serves when it covers the whole iterator, which is so only if `forInIterator`
        // is None. Otherwise, as when `pairs` has been given another meaning, the tokens are
        // evaluated and the call is really made.
        iterated = evaluateDirectArgument(vm, head, tokens.position(), executor);
    } else if (executor != Executor::TreeWalker && head.forInExpr.valid() &&
               head.forInIterator == BuiltinId::None) {
        iterated = evaluateFastExpression(vm, head.forInExpr);
    } else {
        iterated = tokens.evaluateExpression();
        tokens.expectEnd("Unexpected token after for iterator");
    }
    if (vm.shouldAbortForSoftRaisedError()) return;
    id != BuiltinId::None ? startPairs(ek::move(iterated), id) : startElements(ek::move(iterated));
}

void RowSource::startElements(Variable array) {
    if (!array.isArray()) fail("generic for loops expect an array iterator");
    container_ = ek::move(array);
    // `form_` stays Elements. The count is fixed here, so elements appended by the body are not
    // visited.
    count_ = container_.asArray().size();
}

// ipairs(string['gmatch'](...)) takes one result at a time. So does ipairs(string['byte'](...)), although
// that call by itself gives no array.
bool RowSource::tryStartStream(EskarnScript& vm, const FastExpression& argument) {
    const Variable* callee = argument.isCall() ? peekCallee(vm, argument.root().left()) : nullptr;
    StreamOpener* openStream = callee && callee->isFunction() ? callee->asFunction().openStream : nullptr;
    if (!openStream) return false;
    ValueBuffer arguments;
    // If the arguments cannot be evaluated, `count_` stays 0 and the loop has no rows. The result
    // is still true, so that the caller does not evaluate the argument a second time.
    if (FastEvaluator(vm).evaluateArguments(argument.root(), arguments)) {
        stream_ = openStream(vm, arguments.values());
        form_ = Form::Stream;
        // The length is unknown; the stream itself says when it is done.
        count_ = SIZE_MAX;
    }
    return true;
}

void RowSource::startPairs(Variable container, BuiltinId iterator) {
    const bool isPairs = iterator == BuiltinId::Pairs;
    if (!isContainer(container)) fail(isPairs ? "pairs" : "ipairs", "(container) expects an array or table");
    container_ = ek::move(container);
    if (container_.isArray()) {
        form_ = Form::ArrayPairs;
        count_ = SIZE_MAX;  // elements that the body appends are visited too
    } else if (isPairs) {
        form_ = Form::TablePairs;
        // Keys and count are taken once, while each value is looked up at its turn. A key added by
        // the body is therefore not visited.
        keys_ = container_.asTable().getSortedTableKeys();
        count_ = keys_->size();
    } else {
        form_ = Form::TableIpairs;
        count_ = static_cast<size_t>(container_.asTable().numericTableLength());
    }
}

// A key that the body has removed is passed over; an array ends where the body has cut it.
const Variable* RowSource::nextEntry(Variable& key) {
    while (position_ < count_) {
        // The position moves on before anything else, so that `continue` below cannot meet the
        // same key again.
        const size_t index = position_++;
        if (form_ == Form::TablePairs) {
            const Variable* value = container_.asTable().find((*keys_)[index]);
            if (!value) continue;
            key = keyToValue((*keys_)[index]);
            return value;
        }
        // Positions count from 0 and script keys from 1, so the first entry has key 1.
        key = Variable(static_cast<int>(index + 1));
        // The result lives in `container_` and is overwritten by the next call.
        if (form_ == Form::Stream) return stream_->next(container_) ? &container_ : nullptr;
        const Variable* value = findElement(container_, key);
        // Only `ipairs` over a table steps over a hole; the other forms end at the first missing
        // element.
        if (value || form_ != Form::TableIpairs) return value;
    }
    return nullptr;
}

bool RowSource::next(ek::vector<Variable>& row) {
    Variable key;
    const Variable* value = nextEntry(key);
    if (!value) return false;
    // Key and value are copied out, so the row does not depend on the container while the body
    // changes it.
    const Variable pair[] = {ek::move(key), *value};
    Arguments values(pair, 2);
    if (form_ == Form::Elements) {
        // With several names an array element is spread: {7, 8} for `a, b, c` gives 7, 8 and nil.
        // A single name gets the element whole.
        values = names_.size() > 1 && value->isArray() ? asArguments(value->asArray()) : Arguments(value, 1);
    }
    row.resize(names_.size());
    if (form_ != Form::Elements && names_.size() == 1) {
        // A single name over pairs gets key and value together, as one value.
        row[0] = Variable(copyOfValues(values));
    } else {
        // Every slot is written anew, since the loop moved the last row's values out.
        for (size_t i = 0; i < row.size(); ++i) row[i] = valueOrNil(values, i);
    }
    return true;
}

}  // namespace eskarn::script
