// The queue of objects that wait to be destroyed.
#include "runtime/ek/release.h"

#include "runtime/ek/utility.h"

namespace ek {
namespace {

constexpr int kDeepestRelease = 64;

int gDepth = 0;
releasable* gWaiting = nullptr;

}  // namespace

void releasable::release_without_recursion() noexcept {
    if (gDepth == kDeepestRelease) {
        next_waiting_ = exchange(gWaiting, this);
        return;
    }
    ++gDepth;
    dispose();
    if (gDepth == 1) {
        while (gWaiting) exchange(gWaiting, gWaiting->next_waiting_)->dispose();
    }
    --gDepth;
}

}  // namespace ek
