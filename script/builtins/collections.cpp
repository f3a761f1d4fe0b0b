// Making, measuring and changing arrays and tables. Every holder of a container sees the change.
#include "runtime/ek/algorithm.h"
#include "script/builtins/builtins.h"

namespace eskarn::script {

Variable arrayFunction(EskarnScript&, Arguments args) {
    require(args.empty(), "array() takes no arguments");
    return Variable::makeArray();
}

Variable lenFunction(EskarnScript&, Arguments args) {
    require(args.size() == 1, "len(x) requires exactly 1 argument");
    return Variable(arrayLength(args[0]));
}

Variable pushFunction(EskarnScript&, Arguments args) {
    require(args.size() == 2, "push(array, value) requires exactly 2 arguments");
    require(args[0].isArray(), "push(array, value): first argument must be an array");
    ek::vector<Variable>& elements = args[0].asArray();
    appendElement(elements, args[1]);
    return sizeValue(elements.size());
}

Variable popFunction(EskarnScript&, Arguments args) {
    require(args.size() == 1, "pop(array) requires exactly 1 argument");
    require(args[0].isArray(), "pop(array): argument must be an array");
    ek::vector<Variable>& elements = args[0].asArray();
    require(!elements.empty(), "pop(array): array is empty");
    Variable last = ek::move(elements.back());
    elements.pop_back();
    return last;
}

Variable reserveFunction(EskarnScript&, Arguments args) {
    require(args.size() == 2, "reserve(array, capacity) requires exactly 2 arguments");
    require(args[0].isArray() && args[1].isInt(), "reserve(array, capacity) expects (array, int)");
    require(args[1].asInt() >= 0, "reserve(array, capacity): capacity must be >= 0");
    ek::vector<Variable>& elements = args[0].asArray();
    require(elements.try_reserve(static_cast<size_t>(args[1].asInt())),
            "out of memory while reserving an array");
    return sizeValue(elements.capacity());
}

Variable getFunction(EskarnScript& vm, Arguments args) {
    require(countBetween(args, 2, 3), "get(container, keyOrIndex[, defaultValue]) requires 2 or 3 arguments");
    const Variable element = vm.getIndexedValue(args[0], args[1]);
    return element.isNil() ? valueOrNil(args, 2) : element;
}

Variable setFunction(EskarnScript&, Arguments args) {
    require(args.size() == 3, "set(container, keyOrIndex, value) requires exactly 3 arguments");
    require(isContainer(args[0]) || args[0].isString(),
            "set(container, keyOrIndex, value): container must be an array, table, or string");
    // Turning an array into a table would change only this copy and lose the value, so that is refused.
    Variable container = args[0];
    setIndexedValue(container, args[1], args[2], !container.isArray() || prefersArrayStorage(args[1]));
    return container.isString() ? container : args[2];
}

Variable clearFunction(EskarnScript&, Arguments args) {
    require(args.size() == 1, "clear(container) requires exactly 1 argument");
    require(isContainer(args[0]), "clear(container): container must be an array or table");
    if (args[0].isTable()) {
        args[0].asTable().clear();
    } else {
        args[0].asArray().clear();
    }
    return Variable(0);
}

Variable eraseFunction(EskarnScript&, Arguments args) {
    require(args.size() == 2, "erase(container, keyOrIndex) requires exactly 2 arguments");
    require(isContainer(args[0]), "erase(container, keyOrIndex): container must be an array or table");
    if (args[0].isTable()) return Variable(args[0].asTable().erase(keyToString(args[1])));

    require(args[1].isInt(), "erase(array, index): index must be an int");
    const Variable* element = findElement(args[0], args[1]);
    if (element != nullptr) args[0].asArray().erase(element);
    return Variable(element != nullptr);
}

Variable containsFunction(EskarnScript&, Arguments args) {
    require(args.size() == 2, "contains(container, valueOrKey) requires exactly 2 arguments");
    require(isContainer(args[0]), "contains(container, valueOrKey): container must be an array or table");
    if (args[0].isTable()) return Variable(findElement(args[0], args[1]) != nullptr);

    const ek::vector<Variable>& elements = args[0].asArray();
    const auto isWanted = [&](const Variable& element) { return variablesEqual(element, args[1]); };
    return Variable(ek::find_if(elements.begin(), elements.end(), isWanted) != elements.end());
}

Variable keysFunction(EskarnScript&, Arguments args) {
    require(args.size() == 1 && args[0].isTable(), "keys(table) requires exactly 1 table argument");
    const auto sortedKeys = args[0].asTable().getSortedTableKeys();
    ek::vector<Variable> keys = listWithRoomFor(sortedKeys->size());
    for (const ek::shared_string& key : *sortedKeys) keys.emplace_back(key);
    return Variable(ek::move(keys));
}

Variable valuesFunction(EskarnScript&, Arguments args) {
    require(args.size() == 1, "values(container) requires exactly 1 argument");
    require(isContainer(args[0]), "values(container): container must be an array or table");
    if (args[0].isArray()) return args[0];

    ek::vector<Variable> values = listWithRoomFor(args[0].asTable().size());
    for (const auto& entry : args[0].asTable().entries()) values.push_back(entry.second);
    return Variable(ek::move(values));
}

}  // namespace eskarn::script
