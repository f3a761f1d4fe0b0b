// Reading, writing and measuring arrays, tables and strings.
#include "script/core/indexing.h"

#include "script/core/interpreter.h"

namespace eskarn::script {
namespace {

constexpr ek::string_view kNotIndexable = "Indexing requires an array, table, or string";

bool isPositionIn(int index, size_t size) {
    return index >= 1 && static_cast<size_t>(index) <= size;
}

[[gnu::noinline]] Variable* findByKeyText(ScriptTable& table, const Variable& key) {
    return table.find(keyToString(key));
}

Variable& tableElement(const Variable& table, const Variable& key, bool create) {
    if (create) return table.asTable().findOrAdd(keyToString(key));
    Variable* element = findElement(table, key);
    if (!element) fail("Table key not found: ", keyToString(key).view());
    return *element;
}

// Past the end an element exists only when it may be made, and then only if the memory holds it.
Variable& arrayElement(ek::vector<Variable>& array, size_t position, bool create) {
    if (position > array.size()) {
        if (!create) fail("Array index out of range");
        if (!array.try_resize(position)) fail("out of memory while growing an array");
    }
    return array[position - 1];
}

void setStringByte(Variable& subject, const Variable& key, const Variable& value) {
    if (!key.isInt()) fail("String index must be an int");
    if (!value.isString()) fail("String element assignment requires a string value");
    if (value.text().size() != 1) fail("String element assignment requires a single-character string");
    if (!isPositionIn(key.asInt(), subject.text().size())) fail("String index out of range");
    if (!subject.asString().try_set_byte(key.asInt() - 1, value.text()[0]))
        fail("out of memory while changing a string");
}

// What s['upper'] yields: the library function with the string as its first argument.
struct BoundStringMethod {
    Variable operator()(Arguments arguments) const {
        // The subject may be passed again, as in s['upper'](s).
        const bool repeatsSubject = !arguments.empty() && variablesEqual(arguments[0], subject);
        ek::vector<Variable> all;
        all.push_back(subject);
        for (size_t i = repeatsSubject ? 1 : 0; i < arguments.size(); ++i) all.push_back(arguments[i]);
        return interpreter->invokeCallable(method, all);
    }

    EskarnScript* interpreter;
    Variable subject;
    Variable method;
};

[[gnu::noinline]] Variable bindStringMethod(EskarnScript& vm, const Variable& subject, const Variable& name) {
    if (!name.isString()) fail("String index must be an int or string method name");
    const Variable* library = vm.scopes.resolveExistingVariableFastMutable(vm.symbols.intern("string"));
    const Variable* method = library && library->isTable() ? findElement(*library, name) : nullptr;
    if (!method || !method->isFunction()) return {};
    return makeNativeCallable(BoundStringMethod{&vm, subject, *method});
}

}  // namespace

bool tryGetArrayIndex(const Variable& key, int& index) {
    if (key.isInt()) {
        index = key.asInt();
        return true;
    }
    if (!key.isFloat()) return false;
    const double position = key.asFloat();
    index = truncateToInt(position);
    return index == position;
}

bool prefersArrayStorage(const Variable& key) {
    int index = 0;
    return tryGetArrayIndex(key, index) && index >= 1;
}

Variable makeContainerFor(const Variable& key) {
    return prefersArrayStorage(key) ? Variable::makeArray() : Variable::makeTable();
}

Variable* findElement(const Variable& container, const Variable& key) {
    if (container.isArray()) {
        ek::vector<Variable>& array = container.asArray();
        int index = 0;
        return tryGetArrayIndex(key, index) && isPositionIn(index, array.size()) ? &array[index - 1]
                                                                                 : nullptr;
    }
    ScriptTable& table = container.asTable();
    if (key.isString()) return table.find(key.asString());
    return key.isInt() ? table.find(key.asInt()) : findByKeyText(table, key);
}

Variable EskarnScript::getIndexedValue(const Variable& container, const Variable& key) {
    if (isContainer(container)) {
        const Variable* element = findElement(container, key);
        return element ? *element : Variable();
    }
    if (!container.isString()) fail(kNotIndexable);
    if (!key.isInt()) return bindStringMethod(*this, container, key);
    const ek::string_view text = container.text();
    return isPositionIn(key.asInt(), text.size()) ? Variable(text.substr(key.asInt() - 1, 1)) : Variable();
}

Variable& getIndexedValueMutable(Variable& container, const Variable& key, bool create) {
    if (container.isArray()) {
        int index = 0;
        const bool isIndex = tryGetArrayIndex(key, index);
        if (isIndex && index >= 1)
            return arrayElement(container.asArray(), static_cast<size_t>(index), create);
        if (!create) fail(isIndex ? "Array index must be >= 1" : "Array index must be an int");
        promoteArrayVariableToTable(container);
    }
    if (!container.isTable()) fail("Indexing requires an array or table");
    return tableElement(container, key, create);
}

void setIndexedValue(Variable& container, const Variable& key, Variable value, bool create) {
    if (container.isString()) return setStringByte(container, key, value);
    if (!isContainer(container)) fail(kNotIndexable);
    getIndexedValueMutable(container, key, create) = ek::move(value);
}

void promoteArrayVariableToTable(Variable& value) {
    if (!value.isArray()) return;
    Variable table = Variable::makeTable();
    int position = 0;
    for (const Variable& element : value.asArray()) table.asTable().set(++position, element);
    value = ek::move(table);
}

int arrayLength(const Variable& value) {
    if (value.isArray()) return static_cast<int>(value.asArray().size());
    if (value.isString()) return static_cast<int>(value.text().size());
    if (!value.isTable()) fail("len(x) expects an array, table, or string");
    return value.asTable().numericTableLength();
}

}  // namespace eskarn::script
