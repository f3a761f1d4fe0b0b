// Strings, vectors, the ordered map and sorting.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <random>

#include "runtime/ek/algorithm.h"
#include "runtime/ek/array.h"
#include "runtime/ek/charconv.h"
#include "runtime/ek/shared_string.h"
#include "runtime/ek/span.h"
#include "runtime/ek/unordered_map.h"
#include "tests/host/checked_heap.h"

namespace {

using testing::ElementsAre;

std::string plain(ek::string_view text) {
    return {text.data(), text.size()};
}

TEST(String, SearchesAgreeWithTheHost) {
    for (const std::string text : {"", "abc", "abcabca"}) {
        const ek::string ours(text.c_str());
        for (const char* needle : {"", "a", "c", "bc", "ca", "x", "abcabcab"}) {
            for (const size_t from :
                 {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{10}, ek::string::npos}) {
                SCOPED_TRACE(text + "/" + needle + "/" + std::to_string(from));
                EXPECT_EQ(ours.find(needle, from), text.find(needle, from));
                EXPECT_EQ(ours.rfind(needle, from), text.rfind(needle, from));
                EXPECT_EQ(ours.find('c', from), text.find('c', from));
                EXPECT_EQ(ours.rfind('c', from), text.rfind('c', from));
                EXPECT_EQ(ours.find_first_of(needle, from), text.find_first_of(needle, from));
                EXPECT_EQ(ours.find_last_of(needle, from), text.find_last_of(needle, from));
            }
        }
    }
}

TEST(String, ComparesUnsignedBytesAndClampsPositions) {
    EXPECT_EQ(ek::string("ab").compare("abc"), -1);
    EXPECT_EQ(ek::string("a").compare("c"), -2);
    EXPECT_TRUE(ek::string("z") < ek::string("\xE9"));
    EXPECT_TRUE(ek::string("a\0b", 3) != "a");
    EXPECT_TRUE(ek::string("abc").substr(10, 3).empty());
    EXPECT_EQ(plain("<" + ek::string("abcd").erase(1, 2).insert(1, "--") + '>' + ek::string("!")), "<a--d>!");
    EXPECT_EQ(plain(ek::trimmed(" \ta b\n")), "a b");
}

TEST(String, TakesItsOwnBytesAsArguments) {
    ek::string text("hello");
    text.append(text);
    EXPECT_EQ(plain(text), "hellohello");
    text.assign(text.data() + 7, 100);
    EXPECT_EQ(plain(text), "llo");

    const ek::string taken = ek::move(text);
    EXPECT_STREQ(text.data(), "");
}

TEST(SharedString, AppendingNeverChangesAnotherOwner) {
    ek::shared_string text("ab");
    const ek::shared_string before = text;
    const uint64_t old_hash = text.hash();
    for (int round = 0; round < 3; ++round) text.append(text);
    EXPECT_EQ(plain(before), "ab");
    EXPECT_STREQ(text.c_str(), "abababababababab");
    EXPECT_NE(text.hash(), old_hash);
    EXPECT_EQ(text.hash(), ek::hash<ek::string>()("abababababababab"));

    ASSERT_TRUE(text.try_assign(text.view().substr(15), before));
    EXPECT_TRUE(text == "bab" && text != before && text == ek::shared_string("bab"));
}

TEST(Containers, SizesThatCannotBeHadAreRefused) {
    ek::string text("kept");
    ek::vector<uint64_t> numbers{1, 2};
    ek::unordered_map<int, int> map{{1, 2}};
    for (const size_t size : {SIZE_MAX, SIZE_MAX / 8 + 2, size_t{1} << 40}) {
        EXPECT_FALSE(text.try_resize(size));
        EXPECT_FALSE(numbers.try_resize(size));
        EXPECT_FALSE(map.try_reserve(size));
    }
    EXPECT_EQ(plain(text), "kept");
    EXPECT_THAT(numbers, ElementsAre(1, 2));
    EXPECT_EQ(map.at(1), 2);

    host::AllocationLimit limit(5000);
    EXPECT_TRUE(text.try_resize(4500)) << "what cannot double still grows exactly";
}

TEST(Containers, GrowingStaysCheapWhenMemoryIsTooShortToDouble) {
    constexpr size_t kLargestBlock = 6000;
    const auto moves_until_full = [](auto container, auto try_append) {
        host::AllocationLimit limit(kLargestBlock);
        int moves = 0;
        for (const char* place = nullptr; try_append(container); place = container.data()) {
            moves += container.data() != place;
        }
        EXPECT_GT(container.size(), kLargestBlock - 50);
        return moves;
    };
    EXPECT_LT(moves_until_full(ek::vector<char>(), [](auto& bytes) { return bytes.try_push_back('x'); }), 30);
    EXPECT_LT(moves_until_full(ek::string(), [](auto& text) { return text.try_append("x"); }), 30);
    EXPECT_LT(moves_until_full(ek::shared_string(), [](auto& text) { return text.try_append("x"); }), 30);
}

TEST(Vector, ArgumentsMayLiveInside) {
    ek::vector<ek::string> words{"a", "b", "c"};
    words.push_back(words[0]);
    words.emplace(words.begin(), words[1]);
    words.insert(words.begin() + 1, words.begin() + 2, words.end());
    words.erase(words.begin() + 4, words.begin() + 6);
    words.resize(7, words[2]);
    words.assign(words.begin() + 1, words.end());
    EXPECT_THAT(words, ElementsAre("b", "c", "a", "c", "a", "c"));

    struct Tree {
        ek::vector<Tree> children;
    };
    Tree root;
    root.children.resize(1);
    root.children[0].children.resize(3);
    root.children = ek::move(root.children[0].children);
    EXPECT_EQ(ek::span<const Tree>(root.children).size(), 3u);
}

TEST(UnorderedMap, KeepsInsertionOrderThroughRandomChanges) {
    std::mt19937 random(1);
    ek::unordered_map<ek::string, int> map;
    std::vector<std::pair<std::string, int>> model;
    for (int step = 0; step < 6000; ++step) {
        const std::string key = std::to_string(random() % 150);
        const auto known =
            std::find_if(model.begin(), model.end(), [&](auto& entry) { return entry.first == key; });
        const bool shrinking = step / 500 % 2;
        if (random() % 10 < (shrinking ? 9 : 2)) {
            ASSERT_EQ(map.erase(key.c_str()), known != model.end());
            if (known != model.end()) model.erase(known);
        } else {
            ASSERT_EQ(map.emplace(key.c_str(), step).second, known == model.end());
            if (known == model.end()) model.emplace_back(key, step);
        }
        if (step % 20 != 0) continue;
        const auto copy = map;
        decltype(model) listed;
        for (const auto& [name, value] : copy) listed.emplace_back(plain(name), copy.at(name));
        ASSERT_EQ(listed, model);
        ASSERT_EQ(map.size(), model.size());
    }
}

// Every kind of change, at random, against a plain list in insertion order. The map swings between
// empty and a few hundred keys, so that it squeezes its holes and moves to smaller arrays on the way; the
// keys are small numbers, strides of 64 and large negative numbers, which the integer hash treats apart.
TEST(UnorderedMap, AgreesWithAListThroughEveryKindOfChange) {
    using Map = ek::unordered_map<long long, ek::string>;
    using Model = std::vector<std::pair<long long, std::string>>;
    std::mt19937 random(7);
    const auto any_key = [&] {
        constexpr long long kStrides[] = {1, 64, -(1LL << 40)};
        return static_cast<long long>(random() % 400) * kStrides[random() % 3];
    };
    const auto place_of = [](Model& model, long long key) {
        return std::find_if(model.begin(), model.end(),
                            [&](const auto& entry) { return entry.first == key; });
    };
    const auto expect_same = [&](const Map& map, const Model& model) {
        Model listed;
        for (const auto& [key, text] : map) listed.emplace_back(key, plain(text));
        ASSERT_EQ(listed, model);
        ASSERT_EQ(map.size(), model.size());
        for (const auto& [key, text] : model) ASSERT_EQ(plain(map.at(key)), text) << key;
        const long long absent = 400 * 64 + 1 + 2 * static_cast<long long>(random() % 1000);
        ASSERT_TRUE(map.find(absent) == map.end() && !map.get(absent));
    };
    // From a random entry on, erases some of the entries it meets through the iterator that erase returns.
    const auto erase_on_a_walk = [&](Map& map, Model& model) {
        size_t position = random() % (model.size() + 1);
        auto at = map.begin();
        for (size_t step = 0; step < position; ++step) ++at;
        for (uint32_t step = random() % 12; step > 0 && at != map.end(); --step) {
            ASSERT_EQ(at->first, model[position].first);
            if (random() % 2) {
                ++at;
                ++position;
            } else {
                at = map.erase(at);
                model.erase(model.begin() + static_cast<ptrdiff_t>(position));
            }
        }
        ASSERT_EQ(at == map.end(), position == model.size());
    };

    ASSERT_NO_FATAL_FAILURE();  // the first such check takes memory of its own for good
    const size_t before = host::heap_bytes_in_use();
    {
        Map map;
        Model model;
        for (int step = 0; step < 20000; ++step) {
            const bool shrinking = step / 700 % 2;
            const bool pick_present = !model.empty() && random() % 4 < (shrinking ? 3u : 1u);
            const long long key = pick_present ? model[random() % model.size()].first : any_key();
            const auto known = place_of(model, key);
            const std::string text = std::to_string(step);
            switch (const uint32_t roll = random() % 100; roll < 60 ? (shrinking ? 1 : 0) : roll % 6) {
                case 0: {
                    const auto [at, added] = map.emplace(key, text.c_str());
                    ASSERT_EQ(added, known == model.end());
                    ASSERT_EQ(at->first, key);
                    if (added) model.emplace_back(key, text);
                    break;
                }
                case 1:
                    ASSERT_EQ(map.erase(key), known != model.end()) << key;
                    if (known != model.end()) model.erase(known);
                    break;
                case 2:
                    map[key] = text.c_str();
                    if (known != model.end()) {
                        known->second = text;
                    } else {
                        model.emplace_back(key, text);
                    }
                    break;
                case 3: ASSERT_NO_FATAL_FAILURE(erase_on_a_walk(map, model)); break;
                case 4:
                    if (random() % 50 == 0) {
                        map.clear();
                        model.clear();
                    } else {
                        ASSERT_TRUE(map.try_reserve(map.size() + random() % 300));
                    }
                    break;
                default: {
                    Map copy = map;
                    Model copied = model;
                    if (copy.erase(key)) copied.erase(place_of(copied, key));
                    ASSERT_NO_FATAL_FAILURE(expect_same(copy, copied));
                    Map moved = ek::move(copy);
                    map = ek::move(moved);
                    model = copied;
                    break;
                }
            }
            ASSERT_NO_FATAL_FAILURE(expect_same(map, model));
        }
    }
    EXPECT_EQ(host::heap_bytes_in_use(), before);
}

// Each order empties the map but for a few keys, which keep their order; the room goes back on the way.
TEST(UnorderedMap, ErasesInAnyOrderAndGivesBackItsRoom) {
    constexpr uint32_t kKeys = 3000;
    constexpr uint32_t kKept = 10;
    std::vector<uint32_t> shuffled(kKeys);
    for (uint32_t key = 0; key < kKeys; ++key) shuffled[key] = key;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    const std::pair<const char*, std::function<uint32_t(uint32_t)>> orders[] = {
        {"newest first", [](uint32_t step) { return kKeys - 1 - step; }},
        {"oldest first", [](uint32_t step) { return step; }},
        {"from both ends", [](uint32_t step) { return step % 2 ? step / 2 : kKeys - 1 - step / 2; }},
        {"odd keys, then even",
         [](uint32_t step) { return step < kKeys / 2 ? 2 * step + 1 : 2 * step - kKeys; }},
        {"at random", [&](uint32_t step) { return shuffled[step]; }},
    };
    for (const auto& [name, key_erased_at] : orders) {
        SCOPED_TRACE(name);
        std::vector<uint32_t> model;
        model.reserve(kKeys);
        const size_t before = host::heap_bytes_in_use();
        ek::unordered_map<uint32_t, ek::string> map;
        for (uint32_t key = 0; key < kKeys; ++key) {
            map[key] = ek::to_string(static_cast<int>(key));
            model.push_back(key);
        }
        const size_t held_when_full = host::heap_bytes_in_use() - before;

        for (uint32_t step = 0; step < kKeys - kKept; ++step) {
            const uint32_t key = key_erased_at(step);
            ASSERT_EQ(map.erase(key), 1u) << key;
            model.erase(std::find(model.begin(), model.end(), key));
            if (step % 97 != 0 && step != kKeys - kKept - 1) continue;
            std::vector<uint32_t> listed;
            for (const auto& [kept, text] : map) {
                EXPECT_EQ(plain(text), std::to_string(kept));
                listed.push_back(kept);
            }
            ASSERT_EQ(listed, model);
            for (const uint32_t kept : model) ASSERT_EQ(map.find(kept)->first, kept);
        }
        EXPECT_LT(host::heap_bytes_in_use() - before, held_when_full / 20);
    }
}

// Without memory for a smaller array the map keeps its storage; it does not tidy it on every erase.
TEST(UnorderedMap, ErasingStaysCheapWhenMemoryIsTooShortToShrink) {
    static size_t moves = 0;
    struct Counted {
        Counted() = default;
        Counted(Counted&&) noexcept { ++moves; }
        Counted& operator=(Counted&&) noexcept {
            ++moves;
            return *this;
        }
    };
    constexpr uint32_t kKeys = 20000;
    std::mt19937 random(5);
    std::vector<uint32_t> keys(kKeys);
    std::iota(keys.begin(), keys.end(), 0);
    for (const bool shuffled : {false, true}) {
        SCOPED_TRACE(shuffled ? "at random" : "oldest first");
        if (shuffled) std::shuffle(keys.begin(), keys.end(), random);
        ek::unordered_map<uint32_t, Counted> map;
        for (uint32_t key = 0; key < kKeys; ++key) map[key];
        moves = 0;
        size_t erased = 0;
        {
            host::AllocationLimit nothing(0);
            for (size_t i = 0; i + 1 < kKeys; ++i) erased += map.erase(keys[i]);
        }
        EXPECT_EQ(erased, kKeys - 1);
        EXPECT_LT(moves, 3 * kKeys);
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(map.begin()->first, keys.back());
    }
}

TEST(UnorderedMap, ErasesWhileIteratingAndReusesItsHoles) {
    ek::unordered_map<uint32_t, int> map;
    for (uint32_t key = 0; key < 100; ++key) map[key] = 1;
    std::vector<uint32_t> visited;
    for (auto at = map.begin(); at != map.end();) {
        visited.push_back(at->first);
        at = at->first % 10 ? map.erase(at) : ++at;  // the holes come to outnumber the entries on the way
    }
    std::vector<uint32_t> every_key(100);
    std::iota(every_key.begin(), every_key.end(), 0);
    EXPECT_EQ(visited, every_key);
    std::vector<uint32_t> kept;
    for (const auto& entry : map) kept.push_back(entry.first);
    EXPECT_THAT(kept, ElementsAre(0, 10, 20, 30, 40, 50, 60, 70, 80, 90));

    const size_t before = host::heap_bytes_in_use();
    for (uint32_t key = 100; key < 10000; ++key) {
        map[key] = 1;
        map.erase(key);
    }
    EXPECT_EQ(host::heap_bytes_in_use(), before);
    EXPECT_EQ(ek::detail::hash_bytes("", 0), 0x14650FB0739D0383u);
}

// A slot number found once names its entry until the generation changes, through insertions and through
// erasures of other keys; squeezing, clearing and swapping do change it.
TEST(UnorderedMap, KeepsSlotNumbersWithinAGeneration) {
    std::mt19937 random(5);
    ek::unordered_map<uint32_t, uint32_t> map;
    std::map<uint32_t, size_t> remembered;  // key to slot
    uint32_t generation = map.slot_generation();
    int kept_through_changes = 0;
    int generations = 0;
    for (int step = 0; step < 20000; ++step) {
        const bool shrinking = step / 600 % 2;
        const auto key = static_cast<uint32_t>(random() % 500);
        if (random() % 10 < (shrinking ? 8u : 3u)) {
            map.erase(key);
            remembered.erase(key);
        } else if (random() % 400 == 0) {
            ek::unordered_map<uint32_t, uint32_t> other = map;
            map.swap(other);
        } else {
            map[key] = key * 3;
        }
        if (map.slot_generation() != generation) {
            generation = map.slot_generation();
            remembered.clear();
            ++generations;
        } else if (!remembered.empty()) {
            ++kept_through_changes;
        }
        for (const auto& [known, slot] : remembered) ASSERT_EQ(map.value_in_slot(slot), known * 3) << step;
        if (map.get(key)) remembered[key] = map.slot_of(key);
        ASSERT_EQ(map.slot_of(key) == map.no_slot, !map.get(key));
    }
    EXPECT_GT(generations, 20);
    EXPECT_GT(kept_through_changes, 5000);
}

TEST(Sort, IsStable) {
    std::mt19937 random(2);
    const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
    for (const size_t count : {0, 1, 2, 9, 17, 1000}) {
        std::vector<std::pair<int, std::string>> ours;
        for (size_t index = 0; index < count; ++index)
            ours.emplace_back(random() % 20, std::to_string(index));
        auto expected = ours;
        std::stable_sort(expected.begin(), expected.end(), by_key);
        ek::sort(ours.data(), ours.data() + count, by_key);
        EXPECT_EQ(ours, expected);
    }
}

}  // namespace
