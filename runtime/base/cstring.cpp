// NUL-terminated texts.
#include "runtime/base/cstring.h"

#include "runtime/base/cstdlib.h"

namespace ek {
// Compares, searches, copies and names errors for texts that end in a zero byte. The comparisons
// all come down to strncmp, and the set searches strspn and strpbrk ask strchr about one byte at a
// time. Only strdup allocates, and its caller owns the copy.
inline namespace libc {

int strncmp(const char* left, const char* right, size_t limit) noexcept {
    for (size_t at = 0; at < limit; ++at) {
        const int difference = static_cast<uint8_t>(left[at]) - static_cast<uint8_t>(right[at]);
        // A shorter text differs at its terminator, and equal texts stop at their common one, so
        // neither is read past its end.
        if (difference != 0 || !left[at]) return difference;
    }
    return 0;
}

int strcmp(const char* left, const char* right) noexcept {
    return strncmp(left, right, SIZE_MAX);
}

int strcoll(const char* left, const char* right) noexcept {
    return strcmp(left, right);
}

char* strcpy(char* to, const char* from) noexcept {
    return static_cast<char*>(memcpy(to, from, strlen(from) + 1));
}

char* strchr(const char* text, int wanted) noexcept {
    for (;; ++text) {
        // Tested before the end check, so that searching for 0 finds the terminator.
        if (*text == static_cast<char>(wanted)) return const_cast<char*>(text);
        if (!*text) return nullptr;
    }
}

size_t strspn(const char* text, const char* accepted) noexcept {
    // The loop must test for the end itself: strchr finds the zero byte in every set, and the
    // count would run on past the text.
    size_t length = 0;
    while (text[length] && strchr(accepted, text[length])) ++length;
    return length;
}

char* strpbrk(const char* text, const char* wanted) noexcept {
    for (; *text; ++text) {
        if (strchr(wanted, *text)) return const_cast<char*>(text);
    }
    return nullptr;
}

char* strstr(const char* text, const char* needle) noexcept {
    const size_t length = strlen(needle);
    for (;; ++text) {
        // An empty needle compares equal at once, so it is found at the start even of an empty
        // text.
        if (strncmp(text, needle, length) == 0) return const_cast<char*>(text);
        if (!*text) return nullptr;
    }
}

char* strdup(const char* text) noexcept {
    // strlen counts a null text as empty, so without this test strcpy would go on to read through
    // the null pointer.
    if (!text) return nullptr;
    auto* copy = static_cast<char*>(malloc(strlen(text) + 1));
    return copy ? strcpy(copy, text) : nullptr;
}

const char* strerror(int code) noexcept {
    switch (code) {
        case 0: return "ok";
        case kErrorNoSuchFile: return "no such file";
        case kErrorInputOutput: return "i/o error";
        case kErrorBadDescriptor: return "bad file descriptor";
        case kErrorOutOfMemory: return "out of memory";
        case kErrorPermissionDenied: return "permission denied";
        case kErrorFileExists: return "file exists";
        case kErrorInvalidArgument: return "invalid argument";
        default: return "error";
    }
}

}  // namespace libc
}  // namespace ek
