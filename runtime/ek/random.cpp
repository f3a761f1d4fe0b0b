// MT19937 with its published constants.
#include "runtime/ek/random.h"

namespace ek {

void mt19937::seed(uint32_t value) noexcept {
    constexpr uint32_t kMultiplier = 1812433253;
    state_[0] = value;
    for (uint32_t index = 1; index < kWords; ++index) {
        state_[index] = kMultiplier * (state_[index - 1] ^ state_[index - 1] >> 30) + index;
    }
    // Marks the state as used up, so the first draw after seeding twists before it reads a word.
    next_ = kWords;
}

void mt19937::twist() noexcept {
    constexpr size_t kShift = 397;
    constexpr uint32_t kMatrix = 0x9908B0DF;
    constexpr uint32_t kTopBit = 0x80000000;
    for (size_t index = 0; index < kWords; ++index) {
        // The words are renewed in place and in rising order, so the indexes that wrap round read
        // words this pass has already replaced.
        const uint32_t joined = (state_[index] & kTopBit) | (state_[(index + 1) % kWords] & ~kTopBit);
        state_[index] = state_[(index + kShift) % kWords] ^ joined >> 1 ^ (joined & 1) * kMatrix;
    }
    next_ = 0;
}

uint32_t mt19937::operator()() noexcept {
    if (next_ == kWords) twist();
    uint32_t word = state_[next_++];
    // Only the copy is scrambled, since the next twist needs the raw words.
    word ^= word >> 11;
    word ^= word << 7 & 0x9D2C5680;
    word ^= word << 15 & 0xEFC60000;
    return word ^ word >> 18;
}

}  // namespace ek
