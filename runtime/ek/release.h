// Destroying counted objects without deep recursion.
//
// A script can nest containers a million deep, and a destructor cannot fail the way a parser can.
// So past a small depth an object only joins a queue, which the outermost release works off before
// it returns.
#pragma once

namespace ek {

class releasable {
public:
    // Call when the last owner has gone. `dispose` runs now or before the outermost release returns.
    void release_without_recursion() noexcept;

protected:
    virtual ~releasable() = default;
    virtual void dispose() noexcept { delete this; }

private:
    releasable* next_waiting_ = nullptr;
};

}  // namespace ek
