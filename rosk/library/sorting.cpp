// table_sort. Two numbers are ordered as doubles, any other pair by their text forms.
//
// That is no consistent order once numbers meet other values or a NaN: 9 < 10 < "8x" < 9. Such an array gets
// the result of an insertion sort; every other gets the same result sooner, from a stable merge sort.
#include "rosk/library/builtins.h"
#include "rosk/text.h"
#include "runtime/ek/algorithm.h"

namespace eskarn::ruby {
namespace {

struct SortItem {
    RubyValue value;
    RubyValue text;  // nil when the array holds only numbers
};

bool sortsBefore(const SortItem& a, const SortItem& b) {
    if (a.value.isNumeric() && b.value.isNumeric()) return a.value.asFloat() < b.value.asFloat();
    return a.text.storage.string.view() < b.text.storage.string.view();
}

}  // namespace

RubyValue builtinTableSort(const BuiltinCall& call) {
    RubyValue::Array& array = call.array(0);
    if (array.size() < 2) return nullptr;

    size_t numbers = 0;
    bool hasNan = false;
    for (const RubyValue& value : array) {
        numbers += value.isNumeric();
        hasNan |= value.isNumeric() && __builtin_isnan(value.asFloat());
    }
    const bool onlyNumbers = numbers == array.size();

    ek::vector<SortItem> items;
    if (!items.try_reserve(array.size())) failOutOfMemory("sorting");
    for (const RubyValue& value : array) items.push_back({value, onlyNumbers ? RubyValue() : textOf(value)});
    if (numbers == 0 || (onlyNumbers && !hasNan)) {
        if (!ek::try_sort(items.begin(), items.end(), sortsBefore)) failOutOfMemory("sorting");
    } else {
        ek::insertion_sort(items.begin(), items.end(), sortsBefore);
    }
    for (size_t i = 0; i < items.size(); ++i) array[i] = ek::move(items[i].value);
    return nullptr;
}

}  // namespace eskarn::ruby
