// The containers that a walk over a value is inside of. It finds cycles and bounds the walk's recursion.
#pragma once

#include "rosk/errors.h"
#include "rosk/value.h"

namespace eskarn::ruby {

// One link per level, each in the native frame of its level. A comparison walks two values at once.
class ContainerPath {
public:
    ContainerPath(const ContainerPath* outer, const void* container, const void* partner = nullptr) noexcept
        : outer(outer), container(container), partner(partner), depth(outer ? outer->depth + 1 : 1) {}

    // False when the walk is already inside this container. Throws when it has gone too deep.
    bool mayEnter() const {
        for (const ContainerPath* link = outer; link; link = link->outer) {
            if (link->container == container && link->partner == partner) return false;
        }
        if (depth > kMaxNesting) fail("value is nested too deeply");
        return true;
    }

private:
    const ContainerPath* outer;
    const void* container;
    const void* partner;
    int depth;
};

}  // namespace eskarn::ruby
