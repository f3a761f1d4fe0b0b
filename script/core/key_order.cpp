// The ordered keys of a table; key_order.h has the rule that keeps them in order.
#include "script/core/key_order.h"

#include "runtime/ek/algorithm.h"

namespace eskarn::script {
namespace {

// Keys in a leaf, children of an inner node. Wide nodes keep the tree low and a search in one node short.
constexpr size_t kWidth = 64;

using Key = KeyOrder::Key;

// Moves the upper half of a full node's items to the start of an empty node's.
template <class T>
void moveUpperHalf(ek::vector<T>& from, ek::vector<T>& to) {
    const size_t half = from.size() / 2;
    to.reserve(kWidth);
    for (size_t i = half; i < from.size(); ++i) to.push_back(ek::move(from[i]));
    from.truncate(half);
}

}  // namespace

struct KeyOrder::Node {
    explicit Node(bool isLeaf) : isLeaf(isLeaf) {}
    bool isLeaf;
    Inner* parent = nullptr;
};

struct KeyOrder::Leaf : Node {
    Leaf() : Node(true) {}

    // The first place whose key does not come before `key`.
    size_t lowerBound(ek::string_view key) const {
        const auto before = [](const Key& stored, ek::string_view wanted) { return stored.view() < wanted; };
        return static_cast<size_t>(ek::lower_bound(keys.begin(), keys.end(), key, before) - keys.begin());
    }

    size_t count() const { return keys.size(); }

    Leaf* next = nullptr;
    Leaf* previous = nullptr;
    // Grows as keys come, up to the width, so that a table of a few keys pays for a few.
    ek::vector<Key> keys;
};

struct KeyOrder::Inner : Node {
    Inner() : Node(false) {}

    // The child whose keys `key` would be among.
    Node* childFor(ek::string_view key) const {
        const auto reached = [](const Key& bound, ek::string_view wanted) { return bound.view() <= wanted; };
        const Key* above = ek::lower_bound(bounds.begin() + 1, bounds.end(), key, reached);
        return children[static_cast<size_t>(above - bounds.begin()) - 1];
    }

    size_t indexOf(const Node* child) const {
        return static_cast<size_t>(ek::find(children.begin(), children.end(), child) - children.begin());
    }

    size_t count() const { return children.size(); }

    ek::vector<Node*> children;
    ek::vector<Key> bounds;  // one for each child; bounds[0] is not used
};

// Each leaf is filled before the next, so that the tree is as compact as it can be.
KeyOrder::KeyOrder(const ek::vector<Key>& sorted) {
    Leaf* last = nullptr;
    for (size_t first = 0; first < sorted.size(); first += kWidth) {
        Leaf* leaf = new Leaf;
        const Key* keys = sorted.begin() + first;
        leaf->keys = ek::vector<Key>(keys, keys + ek::min(kWidth, sorted.size() - first));
        if (last) {
            append(last, leaf);
        } else {
            root_ = head_ = leaf;
        }
        last = leaf;
    }
}

KeyOrder::~KeyOrder() {
    release(root_);
}

void KeyOrder::release(Node* node) noexcept {
    if (!node) return;
    if (node->isLeaf) return delete static_cast<Leaf*>(node);
    Inner* inner = static_cast<Inner*>(node);
    for (Node* child : inner->children) release(child);
    delete inner;
}

void KeyOrder::insert(const Key& key) {
    walkLeaf_ = nullptr;
    if (!root_) root_ = head_ = new Leaf;
    Leaf* leaf = leafFor(key);
    if (leaf->count() == kWidth) {
        splitLeaf(leaf);
        if (leaf->next->keys[0].view() <= key.view()) leaf = leaf->next;
    }
    const size_t at = leaf->lowerBound(key);
    leaf->keys.insert(leaf->keys.begin() + at, key);
}

void KeyOrder::erase(ek::string_view key) {
    walkLeaf_ = nullptr;
    Leaf* leaf = root_ ? leafFor(key) : nullptr;
    const size_t at = leaf ? leaf->lowerBound(key) : 0;
    if (!leaf || at == leaf->count() || leaf->keys[at].view() != key) return;
    leaf->keys.erase(leaf->keys.begin() + at);
    if (leaf->keys.empty()) removeEmpty(leaf);
}

const Key* KeyOrder::first() {
    return head_ ? handOut(head_, 0) : nullptr;
}

const Key* KeyOrder::after(ek::string_view key) {
    Leaf* leaf = walkLeaf_;
    size_t next = walkIndex_ + 1;
    if (!leaf || leaf->keys[walkIndex_].view() != key) {
        if (!root_) return nullptr;
        leaf = leafFor(key);
        next = leaf->lowerBound(key);
        if (next < leaf->count() && leaf->keys[next].view() == key) ++next;
    }
    if (next == leaf->count()) {
        leaf = leaf->next;
        next = 0;
    }
    return leaf ? handOut(leaf, next) : nullptr;
}

void KeyOrder::appendTo(ek::vector<Key>& keys) const {
    for (const Leaf* leaf = head_; leaf; leaf = leaf->next) {
        for (const Key& key : leaf->keys) keys.push_back(key);
    }
}

KeyOrder::Leaf* KeyOrder::leafFor(ek::string_view key) const {
    Node* node = root_;
    while (!node->isLeaf) node = static_cast<Inner*>(node)->childFor(key);
    return static_cast<Leaf*>(node);
}

const Key* KeyOrder::handOut(Leaf* leaf, size_t index) {
    walkLeaf_ = leaf;
    walkIndex_ = index;
    return &leaf->keys[index];
}

// The upper half of the keys moves to a new leaf that follows.
void KeyOrder::splitLeaf(Leaf* leaf) {
    Leaf* right = new Leaf;
    moveUpperHalf(leaf->keys, right->keys);
    append(leaf, right);
}

// `right` follows `leaf` in the chain and in the tree.
void KeyOrder::append(Leaf* leaf, Leaf* right) {
    right->previous = leaf;
    right->next = leaf->next;
    if (leaf->next) leaf->next->previous = right;
    leaf->next = right;
    addChild(leaf, right, right->keys[0]);
}

// The upper half of the children moves to a new node that follows, and the bound before them goes up.
void KeyOrder::splitInner(Inner* inner) {
    Inner* right = new Inner;
    moveUpperHalf(inner->children, right->children);
    moveUpperHalf(inner->bounds, right->bounds);
    for (Node* child : right->children) child->parent = right;
    Key bound = ek::move(right->bounds[0]);
    addChild(inner, right, ek::move(bound));
}

// `right` goes in just after `left`, under a parent that is split first when it is full.
void KeyOrder::addChild(Node* left, Node* right, Key bound) {
    if (!left->parent) {
        Inner* root = new Inner;
        root->children.push_back(left);
        root->bounds.emplace_back();
        left->parent = root;
        root_ = root;
    } else if (left->parent->count() == kWidth) {
        splitInner(left->parent);
    }
    Inner* parent = left->parent;
    const size_t at = parent->indexOf(left) + 1;
    parent->children.insert(parent->children.begin() + at, right);
    parent->bounds.insert(parent->bounds.begin() + at, ek::move(bound));
    right->parent = parent;
}

// An empty leaf leaves the chain and its parent, and so does every parent that this leaves without children.
void KeyOrder::removeEmpty(Leaf* leaf) {
    (leaf->previous ? leaf->previous->next : head_) = leaf->next;
    if (leaf->next) leaf->next->previous = leaf->previous;

    Node* gone = leaf;
    Inner* parent = leaf->parent;
    while (parent) {
        const size_t at = parent->indexOf(gone);
        // With the child goes the bound before it, or the one after it when it was the first.
        parent->children.erase(parent->children.begin() + at);
        parent->bounds.erase(parent->bounds.begin() + at);
        release(gone);
        if (parent->count() != 0) break;
        gone = ek::exchange(parent, parent->parent);
    }
    if (!parent) {
        release(gone);
        root_ = nullptr;
    }

    // A root with one child gives way to it, so that the tree is no taller than it has to be.
    while (root_ && !root_->isLeaf && static_cast<Inner*>(root_)->count() == 1) {
        Inner* old = static_cast<Inner*>(root_);
        root_ = old->children[0];
        root_->parent = nullptr;
        delete old;
    }
}

}  // namespace eskarn::script
