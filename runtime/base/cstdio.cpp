// Formatting of the system's own texts.
#include "runtime/base/cstdio.h"

#include "runtime/base/cstring.h"
#include "runtime/base/decimal.h"
#include "runtime/base/digits.h"

namespace ek {
namespace {

// Stores what fits and counts everything.
class Output {
public:
    Output(char* buffer, size_t capacity) noexcept : buffer_(buffer), capacity_(capacity) {}

    void put(char c) noexcept {
        // Keeps one place for the terminator: a capacity of 4 stores three characters. Written as
        // a sum, the test also holds for capacity 0, where nothing may be stored.
        if (length_ + 1 < capacity_) buffer_[length_] = c;
        ++length_;
    }

    void put(const char* text) noexcept {
        while (*text) put(*text++);
    }

    int finish() noexcept {
        // "abcdef" in a capacity of 4 ends as "abc" with a result of 6, so a result not below the
        // capacity tells the caller that the text was cut.
        if (capacity_ != 0) buffer_[length_ < capacity_ ? length_ : capacity_ - 1] = '\0';
        return static_cast<int>(length_);
    }

private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
};

// From "08.3lx" this returns the place of the "x". Flags such as "-" are not skipped and so are
// taken as the conversion itself.
const char* skip_width_and_length(const char* format) noexcept {
    while (isdigit(*format)) ++format;
    if (*format == '.') {
        ++format;
        while (isdigit(*format)) ++format;
    }
    return format + strspn(format, "hltz");
}

// The list comes by reference so that each argument taken here is also used up for the caller's
// next conversion. An unknown conversion takes no argument.
void convert(Output& out, char conversion, va_list& arguments) noexcept {
    switch (conversion) {
        case 'd':
        case 'i':
        case 'I': return out.put(Digits::of_signed(va_arg(arguments, int32_t)).c_str());
        case 'u': return out.put(Digits(va_arg(arguments, uint32_t)).c_str());
        case 'x': return out.put(Digits(va_arg(arguments, uint32_t), 16).c_str());
        case 'X': return out.put(Digits::upper_hex(va_arg(arguments, uint32_t), 1).c_str());
        // A char passed through "..." arrives as an int and must be fetched as one.
        case 'c': return out.put(static_cast<char>(va_arg(arguments, int)));
        case 'f': return out.put(FixedDecimal(va_arg(arguments, double)).c_str());
        case 'p':
            out.put("0x");
            // Shows the low 32 bits of the address.
            return out.put(Digits(static_cast<uint32_t>(va_arg(arguments, uintptr_t)), 16).c_str());
        case 's': {
            const char* text = va_arg(arguments, const char*);
            return out.put(text ? text : "(null)");
        }
        default: return out.put('?');
    }
}

}  // namespace

int libc::vsnprintf(char* buffer, size_t capacity, const char* format, va_list arguments) noexcept {
    Output out(buffer, capacity);
    va_list remaining;  // a parameter of this type cannot be passed on by reference
    va_copy(remaining, arguments);
    while (*format) {
        if (*format != '%') {
            out.put(*format++);
        } else if (format[1] == '%') {
            out.put('%');
            format += 2;
        } else {
            format = skip_width_and_length(format + 1);
            convert(out, *format, remaining);
            // A "%" at the very end prints "?" and must not step over the terminator, or the loop
            // would run past the text.
            if (*format) ++format;
        }
    }
    va_end(remaining);
    return out.finish();
}

int libc::snprintf(char* buffer, size_t capacity, const char* format, ...) noexcept {
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(buffer, capacity, format, arguments);
    va_end(arguments);
    return length;
}

}  // namespace ek
