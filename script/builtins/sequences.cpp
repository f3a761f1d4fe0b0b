// The `table` library. It sees an array, or the keys 1 to n of a table, as one kind of sequence.
#include "runtime/base/math.h"
#include "runtime/ek/algorithm.h"
#include "script/builtins/builtins.h"

namespace eskarn::script {
namespace {

// Positions count from 1.
class Sequence {
public:
    explicit Sequence(const Variable& container) : container_(container) {}

    int length() const { return arrayLength(container_); }

    Variable& operator[](int position) const {
        if (container_.isTable()) return container_.asTable().atPosition(position);
        return container_.asArray()[static_cast<size_t>(position - 1)];
    }

    // Moves the element at `last` to `position`; the ones from there on move up by one, as a block. Keys
    // past `last` may continue the sequence, and stay as they are.
    void moveTo(int position, int last) const {
        if (container_.isArray()) {
            ek::vector<Variable>& elements = container_.asArray();
            Variable last = ek::move(elements.back());
            elements.pop_back();
            elements.insert(elements.begin() + (position - 1), ek::move(last));  // in the room just freed
            return;
        }
        moveInTable(last, position);
    }

    // Takes out the element at `position`; the later ones move down by one, as a block.
    Variable remove(int position) const {
        if (container_.isArray()) {
            ek::vector<Variable>& elements = container_.asArray();
            Variable removed = ek::move(elements[static_cast<size_t>(position - 1)]);
            elements.erase(elements.begin() + (position - 1));
            return removed;
        }
        ScriptTable& table = container_.asTable();
        const int last = table.numericTableLength();
        moveInTable(position, last);
        Variable removed = ek::move(table.atPosition(last));
        dropLast();
        return removed;
    }

    void store(int position, Variable value) const {
        Variable container = container_;
        setIndexedValue(container, Variable(position), ek::move(value), /*create=*/true);
    }

    void dropLast() const {
        if (container_.isArray()) return container_.asArray().pop_back();
        container_.asTable().erase(keyToString(Variable(length())));
    }

    ek::vector<Variable> values() const {
        const int count = length();
        ek::vector<Variable> copy = listWithRoomFor(static_cast<size_t>(count));
        for (int position = 1; position <= count; ++position) copy.push_back((*this)[position]);
        return copy;
    }

    // The sequence need no longer have the length that it had when the values were taken.
    void assign(ek::vector<Variable> values) const {
        if (container_.isArray()) container_.asArray().clear();  // keeps what `reserve` set aside
        int position = 0;
        for (Variable& value : values) store(++position, ek::move(value));
    }

private:
    void moveInTable(int from, int to) const {
        ScriptTable& table = container_.asTable();
        ek::move_through([&](int position) -> Variable& { return table.atPosition(position); }, from, to);
    }

    const Variable& container_;
};

// The default order compares numbers with numbers and texts with texts, as an insertion sort would meet
// them, and it promises the result that such a sort gives. Where the order is consistent, any stable sort
// gives that result. Only two things are not: a NaN, which is equal to everything, and a pair of values that
// cannot be compared.
bool isNaN(const Variable& value) {
    return value.isFloat() && isnan(value.asFloat());
}

bool sortsAlike(const Variable& a, const Variable& b) {
    return a.isNumeric() ? b.isNumeric() : a.isString() && b.isString();
}

void mergeSort(Variable* first, Variable* last) {
    const auto isLess = [](const Variable& a, const Variable& b) {
        return a.isInt() && b.isInt() ? a.asInt() < b.asInt() : compareVariables(a, b) < 0;
    };
    require(ek::try_sort(first, last, isLess), kNoRoomForArray);
}

// Nothing passes a NaN on its way to the front, so each run between two of them is sorted by itself.
void sortBetweenNaNs(Variable* first, Variable* last) {
    for (Variable* run = first; run != last;) {
        Variable* end = ek::find_if(run, last, isNaN);
        mergeSort(run, end);
        run = end == last ? end : end + 1;
    }
}

// An insertion sort sorts the values up to the first that cannot be compared with the first value, and then
// fails to compare that one with the last value it has placed.
void sortByValue(ek::vector<Variable>& values) {
    Variable* first = values.begin();
    Variable* alike = values.empty() ? first : first + 1;
    while (alike != values.end() && sortsAlike(*first, *alike)) ++alike;
    sortBetweenNaNs(first, alike);
    if (alike != values.end()) compareVariables(*alike, alike[-1]);
}

// The comparator may see any pairs in any order, but always the later value of the two first, so that one
// that holds for no pair leaves the values as they are, and one that holds for every pair reverses them.
void sortByComparator(EskarnScript& vm, ek::vector<Variable>& values, const Variable& comparator) {
    const bool sorted = ek::try_sort(values.begin(), values.end(), [&](const Variable& a, const Variable& b) {
        const Variable pair[] = {a, b};
        return !vm.softErrorPending && isTruthy(vm.invokeCallableFast(comparator, pair));
    });
    require(sorted, kNoRoomForArray);
}

}  // namespace

Variable insertFunction(EskarnScript&, Arguments args) {
    require(countBetween(args, 2, 3) && isContainer(args[0]),
            "table['insert'](table[, pos], value) requires an array or table");
    const Sequence sequence(args[0]);
    const int last = sequence.length() + 1;
    const int position = args.size() == 3 ? ek::max(toIntClamped(args[1]), 1) : last;
    sequence.store(last, args.back());
    if (position < last) sequence.moveTo(position, last);
    return Variable(last);
}

Variable removeFunction(EskarnScript&, Arguments args) {
    require(countBetween(args, 1, 2) && isContainer(args[0]),
            "table['remove'](table[, pos]) requires an array or table");
    const Sequence sequence(args[0]);
    const int last = sequence.length();
    if (last == 0) return Variable();
    const int position = positionArgument(args, 1, last);
    if (position < 1 || position > last) return Variable();

    return sequence.remove(position);
}

Variable concatFunction(EskarnScript&, Arguments args) {
    require(!args.empty() && isContainer(args[0]),
            "table['concat'](table[, sep[, i[, j]]]) requires an array or table");
    const Sequence sequence(args[0]);
    const ek::string separator = textArgument(args, 1);
    const int first = ek::max(positionArgument(args, 2, 1), 1);
    const int last = ek::min(positionArgument(args, 3, INT32_MAX), sequence.length());

    ek::string text;
    for (int position = first; position <= last; ++position) {
        if (position != first) appendText(text, separator);
        appendVariableStringFast(text, sequence[position]);
    }
    return stringValue(text);
}

// Works on a copy, so a comparator can neither disturb the sort nor, by failing, leave it half done.
Variable sortFunction(EskarnScript& vm, Arguments args) {
    require(countBetween(args, 1, 2) && isContainer(args[0]),
            "table['sort'](table[, comp]) requires an array or table");
    Variable container = args[0];
    const Variable comparator = valueOrNil(args, 1);
    const Sequence sequence(container);

    ek::vector<Variable> values = sequence.values();
    if (comparator.isFunction()) {
        sortByComparator(vm, values, comparator);
    } else {
        sortByValue(values);
    }
    if (!vm.softErrorPending) sequence.assign(ek::move(values));
    return container;
}

}  // namespace eskarn::script
