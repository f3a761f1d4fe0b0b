// The keys of one table in byte order of their texts, kept in order as keys come and go.
//
// A tree whose leaves hold the keys in order and are chained from the first. An inner node holds, before each
// child but the first, a bound: no key of an earlier child reaches it, and no key of that child or a later
// one falls below it. Nodes are split when full and freed when empty but never merged, so the bounds stay
// true without being touched, and every leaf holds at least one key.
#pragma once

#include "runtime/ek/shared_string.h"
#include "runtime/ek/vector.h"

namespace eskarn::script {

class KeyOrder {
public:
    using Key = ek::shared_string;

    // From keys that are in order already, each once.
    explicit KeyOrder(const ek::vector<Key>& sorted);
    KeyOrder(const KeyOrder&) = delete;
    KeyOrder& operator=(const KeyOrder&) = delete;
    ~KeyOrder();

    // `insert` takes a key that is absent, `erase` one that is present.
    void insert(const Key& key);
    void erase(ek::string_view key);

    // Null past the last key. A pointer lasts until the next insertion or erasure.
    const Key* first();
    const Key* after(ek::string_view key);

    void appendTo(ek::vector<Key>& keys) const;

private:
    struct Node;
    struct Leaf;
    struct Inner;

    static void release(Node* node) noexcept;

    Leaf* leafFor(ek::string_view key) const;
    const Key* handOut(Leaf* leaf, size_t index);
    void splitLeaf(Leaf* leaf);
    void append(Leaf* leaf, Leaf* right);
    void splitInner(Inner* inner);
    void addChild(Node* left, Node* right, Key bound);
    void removeEmpty(Leaf* leaf);

    Node* root_ = nullptr;
    Leaf* head_ = nullptr;
    // Where the key handed out last lies, which is nearly always the one that the next step starts from.
    Leaf* walkLeaf_ = nullptr;
    size_t walkIndex_ = 0;
};

}  // namespace eskarn::script
