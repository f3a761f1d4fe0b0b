// Answers "which is the lowest free block of at least this size?" without walking the blocks.
//
// Small blocks wait in one queue for each size, lowest address first. Large blocks are in a search
// tree by address whose nodes know the largest size beneath them. The newest small and the newest
// large block stay outside both, since the next request most often wants just that one.
#pragma once

#include "runtime/base/heap/block.h"
#include "runtime/ek/utility.h"

namespace ek::heap {

class FreeIndex {
public:
    Block* first_fit(size_t size) const noexcept {
        Block* best = is_small(size) ? lowest_from_[class_of(size)] : first_fit_in_tree(size);
        for (Block* newest : newest_) {
            if (newest && newest->size >= size) best = lower_of(best, newest);
        }
        return best;
    }

    // A block's size must not change between `add` and `remove`.
    void add(Block* block) noexcept {
        if (Block* older = ek::exchange(newest_[is_small(block->size)], block)) file(older);
    }

    void remove(Block* block) noexcept {
        Block*& newest = newest_[is_small(block->size)];
        if (newest == block) {
            newest = nullptr;
        } else {
            unfile(block);
        }
    }

private:
    static constexpr size_t kSmallClasses = 16;
    static constexpr size_t kLargeClass = kSmallClasses;

    static bool is_small(size_t size) noexcept { return size <= kSmallClasses * kAlignment; }
    static size_t class_of(size_t size) noexcept {
        return is_small(size) ? size / kAlignment - 1 : kLargeClass;
    }

    Block* first_fit_in_tree(size_t size) const noexcept;
    void file(Block* block) noexcept;
    void unfile(Block* block) noexcept;

    Block* newest_[2] = {};
    Block* queues_[kSmallClasses] = {};
    Block* tree_ = nullptr;
    Block* lowest_from_[kSmallClasses + 1] = {};  // the lowest filed block of this class or a larger one
};

}  // namespace ek::heap
