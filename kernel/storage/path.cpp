// Path normalization.
#include "kernel/storage/path.h"

#include "kernel/storage/hash_index.h"
#include "runtime/base/cstring.h"
#include "runtime/ek/string_view.h"

void normalize_path(const char* input, char* output) {
    if (!output) return;

    PathBuffer text;
    size_t length = 0;
    for (; input && length < kMaxPathLength && input[length] != '\0'; ++length) {
        text[length] = input[length] == '\\' ? '/' : input[length];
    }

    ek::string_view components[kMaxPathComponents];
    size_t count = 0;
    for (size_t start = 0, end = 0; start < length; start = ++end) {
        while (end < length && text[end] != '/') ++end;
        const ek::string_view component(text + start, end - start);
        if (component == "..") {
            if (count > 0) --count;
        } else if (!component.empty() && component != "." && count < kMaxPathComponents) {
            components[count++] = component;
        }
    }

    for (size_t i = 0; i < count; ++i) {
        if (i > 0) *output++ = '/';
        memcpy(output, components[i].data(), components[i].size());
        output += components[i].size();
    }
    *output = '\0';
}

uint32_t fs_hash_path(const char* path) {
    return hash_bytes(path, strlen(path));
}
