// The two structures behind the index of free blocks. Both link the blocks themselves.
#include "runtime/base/heap/free_index.h"

namespace ek::heap {
namespace {

// A pairing heap: `left` is a node's first child, `right` its next sibling, and `parent` the node
// whose `left` or `right` it is. A root's `right` and `parent` mean nothing.
namespace queue {

void attach(Block* parent, Block*& link, Block* node) noexcept {
    link = node;
    if (node) node->parent = parent;
}

Block* meld(Block* a, Block* b) noexcept {
    if (!a || !b) return a ? a : b;
    if (b < a) swap(a, b);
    attach(b, b->links().right, a->links().left);
    attach(a, a->links().left, b);
    return a;
}

// Melds siblings in pairs from the left, then the pairs from the right.
Block* meld_siblings(Block* first) noexcept {
    Block* pairs = nullptr;
    while (first) {
        Block* second = first->links().right;
        Block* pair = first;
        first = second ? second->links().right : nullptr;
        pair = meld(pair, second);
        pair->links().right = exchange(pairs, pair);
    }
    Block* root = nullptr;
    while (pairs) root = meld(root, exchange(pairs, pairs->links().right));
    return root;
}

Block* insert(Block* root, Block* block) noexcept {
    block->links().left = nullptr;
    return meld(root, block);
}

Block* remove(Block* root, Block* block) noexcept {
    Block* children = meld_siblings(block->links().left);
    if (block == root) return children;
    Block::Links& above = block->parent->links();
    attach(block->parent, above.left == block ? above.left : above.right, block->links().right);
    return meld(root, children);
}

}  // namespace queue

// A treap: ordered by address, and kept shallow by priorities that a hash of the address makes random.
namespace tree {

uint64_t priority(const Block* node) noexcept {
    constexpr uint64_t kOddConstant = 0x9E3779B97F4A7C15;
    const uint64_t spread = reinterpret_cast<uintptr_t>(node) * kOddConstant;
    return (spread ^ spread >> 32) * kOddConstant;
}

size_t largest(Block* node) noexcept {
    return node ? node->links().largest : 0;
}

Block* refreshed(Block* node) noexcept {
    Block::Links& links = node->links();
    links.largest = max(node->size, max(largest(links.left), largest(links.right)));
    return node;
}

Block*& side_toward(Block* node, const Block* block) noexcept {
    return block < node ? node->links().left : node->links().right;
}

void split(Block* node, const Block* at, Block*& below, Block*& above) noexcept {
    if (!node) {
        below = above = nullptr;
    } else if (node < at) {
        split(node->links().right, at, node->links().right, above);
        below = refreshed(node);
    } else {
        split(node->links().left, at, below, node->links().left);
        above = refreshed(node);
    }
}

Block* join(Block* below, Block* above) noexcept {
    if (!below || !above) return below ? below : above;
    if (priority(below) > priority(above)) {
        below->links().right = join(below->links().right, above);
        return refreshed(below);
    }
    above->links().left = join(below, above->links().left);
    return refreshed(above);
}

Block* insert(Block* node, Block* block) noexcept {
    if (!node || priority(block) > priority(node)) {
        split(node, block, block->links().left, block->links().right);
        return refreshed(block);
    }
    Block*& side = side_toward(node, block);
    side = insert(side, block);
    return refreshed(node);
}

Block* remove(Block* node, Block* block) noexcept {
    if (node == block) return join(node->links().left, node->links().right);
    Block*& side = side_toward(node, block);
    side = remove(side, block);
    return refreshed(node);
}

}  // namespace tree
}  // namespace

Block* FreeIndex::first_fit_in_tree(size_t size) const noexcept {
    if (tree::largest(tree_) < size) return nullptr;
    for (Block* node = tree_;;) {
        if (tree::largest(node->links().left) >= size) {
            node = node->links().left;
        } else if (node->size >= size) {
            return node;
        } else {
            node = node->links().right;
        }
    }
}

void FreeIndex::file(Block* block) noexcept {
    const size_t size_class = class_of(block->size);
    if (size_class == kLargeClass) {
        tree_ = tree::insert(tree_, block);
    } else {
        queues_[size_class] = queue::insert(queues_[size_class], block);
    }
    for (size_t at = size_class + 1; at-- > 0 && lower_of(lowest_from_[at], block) == block;) {
        lowest_from_[at] = block;
    }
}

void FreeIndex::unfile(Block* block) noexcept {
    const size_t size_class = class_of(block->size);
    if (size_class == kLargeClass) {
        tree_ = tree::remove(tree_, block);
    } else {
        queues_[size_class] = queue::remove(queues_[size_class], block);
    }
    for (size_t at = size_class + 1; at-- > 0 && lowest_from_[at] == block;) {
        lowest_from_[at] =
            at == kLargeClass ? first_fit_in_tree(kAlignment) : lower_of(queues_[at], lowest_from_[at + 1]);
    }
}

}  // namespace ek::heap
