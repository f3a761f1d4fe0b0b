// Numbers for the identifiers of new disks and volumes: GPT GUIDs, MBR signatures, FAT serials.
//
// Other systems tell disks apart by these, so they must differ from disk to disk and from boot to boot. A
// boot begins its sequence where the time-stamp counter stands at the first request, which is somewhere else
// in every boot. Each number is then the next state of a Weyl sequence, which comes back to a state only
// after 2^32 steps, passed through a mixer that loses no bit: no two numbers of one boot are alike, and
// neighbours look unrelated.
#include "kernel/core/platform/internal.h"

namespace {

constexpr uint32_t kWeylStep = 0x9E3779B9;  // odd, so the sequence passes through every state

bool gFreshNumbersStarted = false;
uint32_t gFreshNumberState = 0;

// A bijection that spreads each bit of the input over the whole output.
constexpr uint32_t mix(uint32_t value) {
    value ^= value >> 16;
    value *= 0x7FEB352D;
    value ^= value >> 15;
    value *= 0x846CA68B;
    value ^= value >> 16;
    return value;
}

// Takes in both halves of the counter: the low one moves fastest, the high one tells long runs apart.
constexpr uint32_t start_from(uint64_t timestamp) {
    return mix(static_cast<uint32_t>(timestamp) ^ mix(static_cast<uint32_t>(timestamp >> 32)));
}

}  // namespace

void platform_forget_fresh_numbers() {
    gFreshNumbersStarted = false;
}

uint32_t platform_fresh_number() {
    if (!gFreshNumbersStarted) {
        gFreshNumberState = start_from(machine_timestamp());
        gFreshNumbersStarted = true;
    }
    gFreshNumberState += kWeylStep;
    return mix(gFreshNumberState);
}
