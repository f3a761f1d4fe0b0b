// Shared and sole ownership, function wrappers and variants.
#include <gtest/gtest.h>

#include "runtime/ek/function.h"
#include "runtime/ek/scope_exit.h"
#include "runtime/ek/shared_ptr.h"
#include "runtime/ek/string.h"
#include "runtime/ek/variant.h"
#include "runtime/ek/vector.h"
#include "tests/host/checked_heap.h"

namespace {

struct Node {
    ek::shared_ptr<Node> next;
    int value = 0;
};

// Every test here also has to give back all its memory.
class Ownership : public testing::Test {
    void SetUp() override { before_ = host::heap_bytes_in_use(); }
    void TearDown() override { EXPECT_EQ(host::heap_bytes_in_use(), before_); }
    size_t before_;
};

TEST_F(Ownership, AnObjectLivesUntilItsLastOwnerGoes) {
    ek::shared_ptr<Node> first(new Node{nullptr, 7});
    ek::shared_ptr<const Node> second = first;
    const ek::weak_ptr<Node> watcher = first;
    first.reset();
    EXPECT_EQ(watcher.lock()->value, 7);
    second = nullptr;
    EXPECT_TRUE(watcher.expired());
    EXPECT_FALSE(watcher.lock());
}

TEST_F(Ownership, APointerMayBeAssignedFromItsOwnObject) {
    auto head = ek::make_shared<Node>();
    head->next = ek::make_shared<Node>(Node{ek::make_shared<Node>(Node{nullptr, 2}), 1});
    head = ek::move(head->next);
    head = head->next;
    EXPECT_EQ(head->value, 2);
}

TEST_F(Ownership, ReleasingALongChainDoesNotRecurse) {
    ek::shared_ptr<Node> head;
    for (int count = 0; count < 500000; ++count) head = ek::make_shared<Node>(Node{head});
}

TEST_F(Ownership, AConstructorThatThrowsLeavesNothing) {
    struct Refusing {
        Refusing() { throw 1; }
    };
    EXPECT_THROW(ek::make_shared<Refusing>(), int);
}

TEST_F(Ownership, ACopyOfAFunctionHasItsOwnState) {
    ek::function<int(int)> first = [sum = 0](int amount) mutable { return sum += amount; };
    first(5);
    const ek::function<int(int)> second = first;
    EXPECT_EQ(first(1), 6);
    EXPECT_EQ(second(2), 7);
    first = nullptr;
    EXPECT_FALSE(ek::function<int(int)>(first));
}

TEST_F(Ownership, AVariantMayBeAssignedFromItsOwnContent) {
    struct Value {
        ek::variant<ek::monostate, ek::string, ek::vector<Value>> held;
    };
    const auto nested = [] { return Value{ek::vector<Value>{Value{ek::string("inside")}}}; };

    Value value = nested();
    value.held = ek::get<2>(value.held)[0].held;
    EXPECT_STREQ(ek::get<ek::string>(value.held).c_str(), "inside");

    value = nested();
    value.held.emplace<ek::string>(ek::get<1>(ek::get<2>(value.held)[0].held));
    EXPECT_STREQ(ek::get<ek::string>(value.held).c_str(), "inside");
    EXPECT_EQ(ek::get_if<ek::monostate>(&value.held), nullptr);
}

}  // namespace
