// Walking containers. A table is walked in byte order of its key texts, an array from position 1.
#include "script/builtins/builtins.h"
#include "script/core/calls.h"

namespace eskarn::script {
namespace {

Variable makePair(Variable key, const Variable& value) {
    return Variable(ek::vector<Variable>{ek::move(key), value});
}

Variable pairsByPosition(const Variable& container) {
    const int length = arrayLength(container);
    ek::vector<Variable> pairs = listWithRoomFor(static_cast<size_t>(length));
    for (int position = 1; position <= length; ++position) {
        const Variable key(position);
        pairs.push_back(makePair(key, *findElement(container, key)));
    }
    return Variable(ek::move(pairs));
}

Variable pairsByKey(ScriptTable& table) {
    const auto keys = table.getSortedTableKeys();
    ek::vector<Variable> pairs = listWithRoomFor(keys->size());
    for (const ek::shared_string& key : *keys) pairs.push_back(makePair(keyToValue(key), *table.find(key)));
    return Variable(ek::move(pairs));
}

Variable nextInTable(ScriptTable& table, const Variable& previous) {
    if (table.size() == 0) return Variable();
    const ek::shared_string* key =
        previous.isNil() ? table.firstKey() : table.keyAfter(keyToString(previous));
    return key == nullptr ? Variable() : Variable::makeMulti(keyToValue(*key), *table.find(*key));
}

Variable nextInArray(const ek::vector<Variable>& elements, const Variable& previous) {
    if (!previous.isNil() && (!previous.isInt() || previous.asInt() < 0)) return Variable();
    const size_t index = previous.isNil() ? 0 : static_cast<size_t>(previous.asInt());
    return index < elements.size() ? Variable::makeMulti(sizeValue(index + 1), elements[index]) : Variable();
}

}  // namespace

Variable pairsFunction(EskarnScript&, Arguments args) {
    require(args.size() == 1, "pairs(container) requires exactly 1 argument");
    require(isContainer(args[0]), "pairs(container) expects an array or table");
    return args[0].isTable() ? pairsByKey(args[0].asTable()) : pairsByPosition(args[0]);
}

Variable ipairsFunction(EskarnScript&, Arguments args) {
    require(args.size() == 1, "ipairs(container) requires exactly 1 argument");
    require(isContainer(args[0]), "ipairs(container) expects an array or table");
    return pairsByPosition(args[0]);
}

Variable nextFunction(EskarnScript&, Arguments args) {
    require(countBetween(args, 1, 2), "next(container[, key]) requires 1 or 2 arguments");
    require(isContainer(args[0]), "next(container[, key]) expects an array or table");
    const Variable previous = valueOrNil(args, 1);
    return args[0].isTable() ? nextInTable(args[0].asTable(), previous)
                             : nextInArray(args[0].asArray(), previous);
}

Variable selectFunction(EskarnScript&, Arguments args) {
    require(args.size() >= 2, "select(index, values...) requires at least 2 arguments");
    require(args[0].isInt(), "select(index, values...) requires an integer index");
    const Arguments chosen = selectedValues(args);
    return chosen.size() > 1 ? Variable::makeMulti(copyOfValues(chosen)) : valueOrNil(chosen, 0);
}

}  // namespace eskarn::script
