// A table's key order stays that of a sorted set through any run of insertions and erasures.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "script/core/key_order.h"
#include "script/core/table.h"
#include "tests/script/language/interpreter_fixture.h"

namespace eskarn::script {
namespace {

std::string text(const ek::shared_string* key) {
    return key ? std::string(key->data(), key->size()) : "(end)";
}

ek::vector<KeyOrder::Key> keysOf(const std::set<std::string>& set) {
    ek::vector<KeyOrder::Key> keys;
    for (const std::string& key : set) keys.push_back(KeyOrder::Key(view(key)));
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
        EXPECT_EQ(text(order.after(view(*from))), following == expected.end() ? "(end)" : *following);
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
                const ek::shared_string stored(view(key));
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
        order.insert(ek::shared_string(view(key)));
        expected.insert(key);
    }
    expectSameOrder(order, expected, random);
}

// Texts from a few bytes, so that many are prefixes of others and bytes above 0x7F must sort last.
std::string randomKey(std::mt19937& random, size_t longest) {
    static constexpr char kBytes[] = {'1', '2', 'a', '\x80', '\xff'};
    std::string key(random() % (longest + 1), ' ');
    for (char& byte : key) byte = kBytes[random() % sizeof(kBytes)];
    return key;
}

std::vector<std::string> texts(const ScriptTable::KeyList& keys) {
    std::vector<std::string> result;
    for (const ek::shared_string& key : keys) result.push_back(text(&key));
    return result;
}

std::string successor(const std::set<std::string>& keys, const std::string& key) {
    const auto found = keys.find(key);
    if (found == keys.end()) return "(end)";  // a walk from a key the table lacks ends
    const auto next = std::next(found);
    return next == keys.end() ? "(end)" : *next;
}

// What a script sees of a table's order, after any run of new keys, erasures and walks, is the sort of all
// its keys by their bytes. Walks start from present and absent keys, and a listed order stays as it was.
TEST(KeyOrder, TableWalksAsASortOfItsKeys) {
    std::mt19937 random(3);
    for (const size_t longest : {2u, 7u}) {  // some dozens of keys, then enough for several levels of nodes
        SCOPED_TRACE(longest);
        ScriptTable table;
        std::set<std::string> expected;
        ek::shared_ptr<ScriptTable::KeyList> listed;
        std::vector<std::string> listedWhen;
        std::string walking;  // the key handed out last
        for (int step = 0; step < 80000; ++step) {
            const std::string key = randomKey(random, longest);
            const ek::shared_string stored(view(key));
            switch (random() % 8) {
                case 0:
                case 1:
                case 2:
                    table.set(stored, Variable(step));
                    expected.insert(key);
                    break;
                case 3: EXPECT_EQ(table.erase(stored), expected.erase(key) == 1); break;
                case 4:
                    walking = text(table.firstKey());
                    ASSERT_EQ(walking, expected.empty() ? "(end)" : *expected.begin());
                    break;
                case 5:
                    if (walking == "(end)") break;
                    ASSERT_EQ(text(table.keyAfter(ek::shared_string(view(walking)))),
                              successor(expected, walking));
                    walking = successor(expected, walking);
                    break;
                case 6: ASSERT_EQ(text(table.keyAfter(stored)), successor(expected, key)); break;
                case 7:  // rarely on a large table, as a listing costs as much as the keys it holds
                    if (expected.size() > 100 && random() % 512 != 0) break;
                    if (listed) ASSERT_EQ(texts(*listed), listedWhen);
                    listed = table.getSortedTableKeys();
                    listedWhen.assign(expected.begin(), expected.end());
                    ASSERT_EQ(texts(*listed), listedWhen);
                    break;
            }
        }
    }
}

}  // namespace
}  // namespace eskarn::script
