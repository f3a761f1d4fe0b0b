// What the head of a `for` loop yields: the counter of a numeric loop, the rows of a generic one.
//
// The three executors read a head in slightly different ways, and scripts can tell, so each says who it is:
// the tree walker evaluates tokens only, a decay turn trusts the words `pairs` and `ipairs` whatever they
// name, and only bytecode streams. A head that raises a soft error yields nothing.
#pragma once

#include "script/core/interpreter.h"

namespace eskarn::script {

enum class Executor { Bytecode, TreeWalker, DecayTurn };

class LoopCounter {
public:
    LoopCounter() = default;
    LoopCounter(EskarnScript& vm, const ParsedScriptLine& head, Executor executor);

    bool next(int& value) {
        if (step_ > 0 ? counter_ > limit_ : counter_ < limit_) return false;
        value = static_cast<int>(counter_);
        counter_ += step_;
        return true;
    }

private:
    int64_t counter_ = 1;  // wide, so that it can pass either end of the int range
    int limit_ = 0;
    int step_ = 1;
};

class RowSource {
public:
    RowSource() = default;
    RowSource(EskarnScript& vm, const ParsedScriptLine& head, Executor executor);

    const ek::vector<Symbol*>& names() const { return names_; }

    // One value for each name, read from the container as it is now. False after the last row.
    bool next(ek::vector<Variable>& row);

private:
    enum class Form { Elements, ArrayPairs, TablePairs, TableIpairs, Stream };

    void startPairs(Variable container, BuiltinId iterator);
    void startElements(Variable array);
    bool tryStartStream(EskarnScript& vm, const FastExpression& argument);
    const Variable* nextEntry(Variable& key);

    ek::vector<Symbol*> names_;
    Form form_ = Form::Elements;
    Variable container_;  // of a stream, its latest result
    ek::unique_ptr<ResultStream> stream_;
    ek::shared_ptr<ScriptTable::KeyList> keys_;
    size_t position_ = 0;
    size_t count_ = 0;  // when the loop started
};

}  // namespace eskarn::script
