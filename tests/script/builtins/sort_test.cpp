// Sorting without a comparator gives what the language's insertion sort gives, however the values mix: ints,
// floats and bools that compare equal but print differently, NaNs, which equal everything, and values that
// cannot be compared at all, which end the sort with the error that the insertion sort would meet first.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "runtime/ek/algorithm.h"
#include "script/builtins/builtins.h"
#include "script/core/operators.h"
#include "tests/script/language/interpreter_fixture.h"

namespace eskarn::script {
namespace {

std::string text(const Variable& value) {
    const ek::string printed = value.toString();
    return {printed.data(), printed.size()};
}

// The sort as the language describes it, one comparison at a time.
std::string insertionSorted(ek::vector<Variable> values) {
    const std::string failure = failureOf([&] {
        ek::insertion_sort(values.begin(), values.end(),
                           [](const Variable& x, const Variable& y) { return compareVariables(x, y) < 0; });
    });
    return failure.empty() ? text(Variable(ek::move(values))) : failure;
}

// The result, or the error and then the array, which must be as it was.
std::string sorted(EskarnScript& vm, const ek::vector<Variable>& values) {
    const Variable array(values);
    const Variable arguments[] = {array};
    const std::string failure = failureOf([&] { sortFunction(vm, Arguments(arguments)); });
    if (failure.empty()) return text(array);
    EXPECT_EQ(text(array), text(Variable(values)));
    return failure;
}

// Numbers, many of them equal; a NaN about once in `nanOneIn`, and rarely a text or a table.
Variable randomValue(std::mt19937& random, unsigned nanOneIn) {
    const Variable numbers[] = {Variable(1),           Variable(1.0f),    Variable(true), Variable(0),
                                Variable(-0.0f),       Variable(false),   Variable(2.5f), Variable(-3),
                                Variable(16777216.0f), Variable(16777217)};
    if (random() % nanOneIn == 0) return Variable(NAN);
    const unsigned roll = random() % (nanOneIn * 4);
    if (roll == 0) return Variable("a");
    if (roll == 1) return Variable::makeTable();
    return numbers[random() % (sizeof(numbers) / sizeof(numbers[0]))];
}

TEST(Sort, GivesTheInsertionSortsResult) {
    std::mt19937 random(5);
    Session session;
    // Short runs take the insertion sort's own path; long ones are merged.
    for (const unsigned longest : {6u, 40u, 300u}) {
        for (int round = 0; round < 300; ++round) {
            ek::vector<Variable> values;
            const unsigned count = random() % (longest + 1);
            for (unsigned i = 0; i < count; ++i) values.push_back(randomValue(random, longest));
            SCOPED_TRACE(text(Variable(values)));
            ASSERT_EQ(sorted(session.vm, values), insertionSorted(values));
        }
    }
}

TEST(Sort, TextsGiveTheInsertionSortsResult) {
    std::mt19937 random(9);
    Session session;
    const char* const texts[] = {"", "a", "B", "10", "2", "ab", "\x80", "\xff"};
    for (int round = 0; round < 300; ++round) {
        ek::vector<Variable> values;
        for (unsigned i = random() % 60; i > 0; --i) {
            const bool odd = random() % 200 == 0;  // a number among texts
            values.push_back(odd ? Variable(3) : Variable(texts[random() % 8]));
        }
        SCOPED_TRACE(text(Variable(values)));
        ASSERT_EQ(sorted(session.vm, values), insertionSorted(values));
    }
}

}  // namespace
}  // namespace eskarn::script
