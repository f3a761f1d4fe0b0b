// The containers stay near linear, and the heap does not slow down as it fills.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/measure.h"
#include "runtime/ek/algorithm.h"
#include "runtime/ek/string.h"
#include "runtime/ek/unordered_map.h"

namespace {

void append_bytes(uint32_t count) {
    ek::string text;
    for (uint32_t done = 0; done < count; ++done) text.append("x");
    bench::keep(text);
}

using Map = ek::unordered_map<uint32_t, uint32_t>;

Map filled_map(uint32_t count) {
    Map map;
    for (uint32_t key = 0; key < count; ++key) map[key] = key;
    return map;
}

void fill_and_erase_keys(uint32_t count) {
    Map map = filled_map(count);
    for (uint32_t key = 0; key < count; ++key) map.erase(key);
    bench::keep(map);
}

// Only the erasing is timed.
double seconds_erasing_newest_first(uint32_t count) {
    return bench::seconds([&] { return filled_map(count); },
                          [&](Map& map) {
                              for (uint32_t key = count; key-- > 0;) map.erase(key);
                              bench::keep(map);
                          });
}

void sort_items(uint32_t count) {
    std::minstd_rand random;
    ek::vector<uint32_t> items(count);
    for (uint32_t& item : items) item = static_cast<uint32_t>(random());
    ek::sort(items.begin(), items.end());
    bench::keep(items);
}

void report_scaling(const char* what, void (*work)(uint32_t), uint32_t count = 1000000,
                    const char* tenth_name = "100,000") {
    bench::report(what, bench::seconds([&] { work(count); }), tenth_name,
                  bench::seconds([&] { work(count / 10); }), 15);
}

// A million pairs of mixed small sizes.
double time_pairs(void* (*allocate)(size_t), void (*release)(void*)) {
    return bench::seconds([&] {
        for (size_t pair = 0; pair < 1000000; ++pair) {
            void* block = allocate(16 + pair % 8 * 16);
            bench::keep(block);
            release(block);
        }
    });
}

// The same among `live` blocks with a hole of some size after each.
double time_pairs_among(size_t live) {
    std::minstd_rand random;
    std::vector<void*> blocks(2 * live);
    for (void*& block : blocks) block = ek::malloc(16 + random() % 128);
    for (size_t index = 0; index < blocks.size(); index += 2) ek::free(blocks[index]);
    const double time = time_pairs(ek::malloc, ek::free);
    for (size_t index = 1; index < blocks.size(); index += 2) ek::free(blocks[index]);
    return time;
}

}  // namespace

int main() {
    report_scaling("appending 1,000,000 bytes", append_bytes);
    report_scaling("adding and erasing 1,000,000 map keys", fill_and_erase_keys);
    // A million keys already spill out of the processor's last cache on a busy machine, so the figure above
    // partly measures the cache. Between two sizes that both lie beyond it, only the map's growth is left.
    report_scaling("adding and erasing 10,000,000 map keys", fill_and_erase_keys, 10000000, "1,000,000");
    bench::report("erasing 1,000,000 keys newest first", seconds_erasing_newest_first(1000000), "100,000",
                  seconds_erasing_newest_first(100000), 15);
    report_scaling("sorting 1,000,000 items", sort_items);
    bench::report("1,000,000 small malloc/free pairs", time_pairs(ek::malloc, ek::free), "the host's",
                  time_pairs(std::malloc, std::free), 3);
    bench::report("the pairs among 1,000,000 blocks and holes", time_pairs_among(1000000), "1,000",
                  time_pairs_among(1000), 4);
}
