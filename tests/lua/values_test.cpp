// The lists of values that calls pass around.
#include <gtest/gtest.h>

#include "lua/values/multi_value.h"

namespace eskarn::lua {
namespace {

long long numberAt(size_t at) {
    return static_cast<long long>(at) + 10;
}

// A value pushed onto the list it came from is taken before the list moves its values: when they leave the
// inline places for the overflow store, and when that store grows.
TEST(MultiValue, KeepsAValueOfItsOwnPushedOntoIt) {
    for (size_t length = 1; length <= 9; ++length) {
        for (size_t from = 0; from < length; ++from) {
            MultiValue values;
            for (size_t at = 0; at < length; ++at) values.push(Value::makeInteger(numberAt(at)));
            values.push(values[from]);

            ASSERT_EQ(values.size(), length + 1);
            for (size_t at = 0; at < length; ++at) EXPECT_EQ(values[at].integer(), numberAt(at));
            EXPECT_TRUE(values[length].isInteger()) << "pushing value " << from << " of " << length;
            EXPECT_EQ(values[length].integer(), numberAt(from))
                << "pushing value " << from << " of " << length;
        }
    }
}

}  // namespace
}  // namespace eskarn::lua
