// A table's key order stays that of a sorted set through any run of insertions and erasures.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "script/core/key_order.h"

namespace eskarn::script {
namespace {

std::string text(const ek::shared_string* key) {
    return key ? std::string(key->data(), key->size()) : "(end)";
}

ek::vector<KeyOrder::Key> keysOf(const std::set<std::string>& set) {
    ek::vector<KeyOrder::Key> keys;
    for (const std::string& key : set) keys.push_back(KeyOrder::Key({key.data(), key.size()}));
    return keys;
}

// Walks with `after` from every key, in order and from a few places out of order.
void expectSameOrder(KeyOrder& order, const std::set<std::string>& expected, std::mt19937& random) {
    ek::vector<KeyOrder::Key> listed;
    order.appendTo(listed);
    ASSERT_EQ(listed.size(), expected.size());
    EXPECT_EQ(text(order.first()), expected.empty() ? "(end)" : *expected.begin());
    auto wanted = expected.begin();
    for (const ek::shared_string* key = order.first(); key; key = order.after(key->view()), ++wanted) {
        ASSERT_NE(wanted, expected.end());
        ASSERT_EQ(text(key), *wanted);
    }
    EXPECT_EQ(wanted, expected.end());
    for (int jump = 0; jump < 20 && !expected.empty(); ++jump) {
        auto from = std::next(expected.begin(), static_cast<long>(random() % expected.size()));
        const auto following = std::next(from);
        EXPECT_EQ(text(order.after({from->data(), from->size()})),
                  following == expected.end() ? "(end)" : *following);
    }
}

TEST(KeyOrder, FollowsInsertionsAndErasures) {
    std::mt19937 random(7);
    // Few keys grow and shrink a leaf; many split and empty the inner nodes over several levels.
    for (const unsigned pool : {10u, 300u, 20000u}) {
        SCOPED_TRACE(pool);
        std::set<std::string> expected;
        for (unsigned i = 0; i < pool / 2; ++i) expected.insert("k" + std::to_string(random() % pool));
        KeyOrder order(keysOf(expected));
        expectSameOrder(order, expected, random);

        for (int round = 0; round < 6; ++round) {
            const bool growing = round % 3 != 2;  // the third round erases nearly everything
            for (unsigned step = 0; step < pool * 2; ++step) {
                const std::string key = "k" + std::to_string(random() % pool);
                const ek::shared_string stored({key.data(), key.size()});
                const bool present = expected.count(key) != 0;
                if (!present && (growing || random() % 8 == 0)) {
                    order.insert(stored);
                    expected.insert(key);
                } else if (present && (!growing || random() % 2 == 0)) {
                    order.erase(stored.view());
                    expected.erase(key);
                }
            }
            expectSameOrder(order, expected, random);
        }
    }
}

TEST(KeyOrder, EmptiesAndFillsAgain) {
    std::mt19937 random(11);
    std::set<std::string> expected = {"a", "b"};
    KeyOrder order(keysOf(expected));
    for (const char* key : {"a", "b"}) order.erase(key);
    expected.clear();
    expectSameOrder(order, expected, random);
    for (int i = 0; i < 500; ++i) {
        const std::string key = std::to_string(i);
        order.insert(ek::shared_string({key.data(), key.size()}));
        expected.insert(key);
    }
    expectSameOrder(order, expected, random);
}

}  // namespace
}  // namespace eskarn::script
