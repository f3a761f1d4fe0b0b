// The segments of the value stack.
#include "rosk/machine/value_stack.h"

#include "runtime/base/memory.h"

namespace eskarn::ruby {

constexpr size_t kSegmentSlack = 4096;  // values, beyond those asked for

ValueStack::~ValueStack() {
    // A null limit is what the first segment was entered from, so this leaves every segment. The
    // last one left is then in spare.
    unwindTo({nullptr, nullptr});
    free(spare);
}

bool ValueStack::enterSegment(size_t count) noexcept {
    Segment* segment = ek::exchange(spare, nullptr);
    if (!segment || segment->capacity < count) {
        free(segment);
        const size_t capacity = count + kSegmentSlack;
        segment = static_cast<Segment*>(malloc(sizeof(Segment) + capacity * sizeof(RubyValue)));
        if (!segment) return false;
        segment->capacity = capacity;
    }
    segment->below = current;
    // Taken before top and limit move to the new segment, because leaveSegment later puts back
    // exactly these two.
    segment->resume = mark();
    current = segment;
    top = segment->values();
    limit = top + segment->capacity;
    return true;
}

void ValueStack::leaveSegment() noexcept {
    dropTo(current->values());
    top = current->resume.top;
    limit = current->resume.limit;
    // One spare at most is kept, so an older one must go first.
    free(spare);
    spare = ek::exchange(current, current->below);
}

}  // namespace eskarn::ruby
