// Doubles to decimal text and back.
#pragma once

#include "runtime/base/language.h"

namespace ek {

struct DecimalNumber {
    double value;
    const char* end;  // after the number; the start when there was none
};

// Reads [sign] digits [. digits] [e [sign] digits] at the start of [first, last); one digit on either
// side of the point is enough. The value is the nearest double for up to 15 significant digits and
// powers of ten up to 22, and otherwise within a few units of the last place.
DecimalNumber read_decimal(const char* first, const char* last) noexcept;

// The system's one way of showing a double, held in place: always six decimals, halves rounded up,
// never an exponent; "nan", "inf" and "-inf". Scripts use these texts as table keys.
class FixedDecimal {
public:
    explicit FixedDecimal(double value) noexcept;

    const char* c_str() const noexcept { return text_ + first_; }
    size_t size() const noexcept { return kEnd - first_; }

private:
    static constexpr size_t kEnd = 320;  // the largest double has 309 digits

    void prepend(const char* bytes, size_t count) noexcept;
    void prepend_huge_integer(double magnitude) noexcept;

    char text_[kEnd + 1];
    size_t first_ = kEnd;
};

}  // namespace ek
