// The heap against the plainest first-fit list, and the choice of its memory.
#include <gmock/gmock.h>

#include <list>
#include <random>

#include "runtime/base/heap/first_fit.h"
#include "runtime/base/heap/regions.h"
#include "runtime/base/memory.h"

namespace {

using testing::ElementsAre;
using testing::Pair;

// Walks its list for everything. Addresses are those of payloads.
class PlainHeap {
public:
    void add_region(uintptr_t base, size_t length) { blocks_.push_back({base + 32, length - 32, true}); }

    uintptr_t allocate(size_t size) {
        for (auto block = blocks_.begin(); block != blocks_.end(); ++block) {
            if (!block->free || block->size < size) continue;
            block->free = false;
            split(block, size);
            return block->address;
        }
        return 0;
    }

    void release(uintptr_t address) {
        const auto block = find(address);
        block->free = true;
        coalesce(block);
        if (block != blocks_.begin() && std::prev(block)->free) coalesce(std::prev(block));
    }

    uintptr_t resize(uintptr_t address, size_t size) {
        const auto block = find(address);
        if (size > block->size && next_is_free(block) && block->size + 32 + std::next(block)->size >= size) {
            coalesce(block);
        }
        if (size <= block->size) {
            split(block, size);
            return address;
        }
        const uintptr_t moved = allocate(size);
        if (moved) release(address);
        return moved;
    }

    uint64_t bytes(bool only_free) const {
        uint64_t sum = 0;
        for (const Block& block : blocks_) sum += block.free || !only_free ? block.size : 0;
        return sum;
    }

private:
    struct Block {
        uintptr_t address;
        size_t size;
        bool free;
    };
    using Position = std::list<Block>::iterator;

    Position find(uintptr_t address) {
        return std::find_if(blocks_.begin(), blocks_.end(),
                            [&](Block& block) { return block.address == address; });
    }

    bool next_is_free(Position block) {
        const auto next = std::next(block);
        return next != blocks_.end() && next->free && next->address == block->address + block->size + 32;
    }

    void split(Position block, size_t size) {
        size = (size + 15) / 16 * 16;
        if (block->size < size + 48) return;
        blocks_.insert(std::next(block), {block->address + size + 32, block->size - size - 32, true});
        block->size = size;
    }

    void coalesce(Position block) {
        for (; next_is_free(block); blocks_.erase(std::next(block)))
            block->size += 32 + std::next(block)->size;
    }

    std::list<Block> blocks_;
};

alignas(16) uint8_t gMemory[3][1 << 15];

TEST(Heap, GivesTheAddressesOfAPlainFirstFitList) {
    ek::heap::FirstFitHeap heap;
    PlainHeap plain;
    for (auto& region : gMemory) {
        heap.append_region(reinterpret_cast<uintptr_t>(region), sizeof region - 64);
        plain.add_region(reinterpret_cast<uintptr_t>(region), sizeof region - 64);
    }

    std::mt19937 random(3);
    std::vector<uint8_t*> live;
    for (int step = 0; step < 30000; ++step) {
        const size_t size = 1 + random() % (random() % 6 ? 120 : 1500);
        const bool filling = step / 1500 % 2 == 0;
        if (live.empty() || random() % 10 < (filling ? 6 : 2)) {
            auto* block = static_cast<uint8_t*>(heap.allocate(size));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block), plain.allocate(size)) << "step " << step;
            if (block) live.push_back(static_cast<uint8_t*>(ek::memset(block, 0xA5, size)));
            continue;
        }
        std::swap(live.back(), live[random() % live.size()]);
        const auto address = reinterpret_cast<uintptr_t>(live.back());
        if (random() % 3 == 0) {
            auto* block = static_cast<uint8_t*>(heap.resize(live.back(), size));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block), plain.resize(address, size)) << "step " << step;
            if (block) live.back() = block;
            ASSERT_EQ(*live.back(), 0xA5);
        } else {
            heap.release(live.back());
            plain.release(address);
            live.pop_back();
        }
        if (step % 16 != 0) continue;
        ASSERT_EQ(heap.free_bytes(), plain.bytes(true));
        ASSERT_EQ(heap.total_bytes(), plain.bytes(false));
    }
}

TEST(Heap, RefusesSizesThatWouldWrap) {
    ek::heap::FirstFitHeap heap;
    heap.append_region(reinterpret_cast<uintptr_t>(gMemory[0]) + 1, 1024);
    EXPECT_EQ(heap.total_bytes(), 1008u - 32);
    void* block = heap.allocate(1);
    for (const size_t size : {SIZE_MAX, SIZE_MAX - 14, SIZE_MAX - 40}) {
        EXPECT_EQ(heap.allocate(size), nullptr);
        EXPECT_EQ(heap.resize(block, size), nullptr);
    }
    EXPECT_EQ(heap.allocate(0), nullptr);
    EXPECT_EQ(ek::calloc(SIZE_MAX / 2 + 2, 2), nullptr);
}

TEST(Heap, TakesSortedMergedRangesFromThreeMebibytesUp) {
    constexpr uint32_t kMiB = 1 << 20;
    const auto regions_of = [](const RuntimeState& state) {
        std::vector<std::pair<uint64_t, uint64_t>> list;
        for (const auto& region : ek::heap::Regions(state))
            list.emplace_back(region.start / kMiB, region.end / kMiB);
        return list;
    };

    RuntimeState state{.range32_count = 99,
                       .ranges32 = {{9 * kMiB, kMiB}, {0, kMiB}, {5 * kMiB, kMiB}, {2 * kMiB, 3 * kMiB}}};
    EXPECT_THAT(regions_of(state), ElementsAre(Pair(3, 6), Pair(9, 10)));

    state.ranges64_magic = RuntimeState::kRanges64Magic;
    state.range64_count = 2;
    state.ranges64[0] = {UINT64_MAX - kMiB, 8 * kMiB};
    state.ranges64[1] = {uint64_t{4096} * kMiB, kMiB};
    EXPECT_THAT(regions_of(state), ElementsAre(Pair(4096, 4097)));

    EXPECT_EQ(ek::heap::Regions::fallback({.highest_memory_end = 3 * kMiB}).end, 64 * kMiB);
    EXPECT_EQ(ek::heap::Regions::fallback({.highest_memory_end = 8 * kMiB + 7}).end, 8 * kMiB);
}

}  // namespace
