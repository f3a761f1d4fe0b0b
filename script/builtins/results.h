// Building the texts and lists that builtins return.
//
// A script decides their size, and small arguments can ask for a huge result. So running out of memory here
// is an ordinary error, where the runtime's plain operations would halt the machine.
#pragma once

#include "script/core/errors.h"
#include "script/core/value.h"

namespace eskarn::script {

inline constexpr const char* kNoRoomForString = "out of memory while building a string";

inline void appendText(ek::string& text, ek::string_view piece) {
    if (!text.try_append(piece)) fail(kNoRoomForString);
}

inline Variable stringValue(ek::string_view text) {
    ek::shared_string copy;
    if (!copy.try_append(text)) fail(kNoRoomForString);
    return Variable(ek::move(copy));
}

// An empty list that takes `count` values without allocating again.
inline ek::vector<Variable> listWithRoomFor(size_t count) {
    ek::vector<Variable> list;
    if (!list.try_reserve(count)) fail(kNoRoomForArray);
    return list;
}

inline void appendElement(ek::vector<Variable>& list, Variable value) {
    if (!list.try_push_back(ek::move(value))) fail(kNoRoomForArray);
}

// Lengths and positions are ints in scripts.
inline Variable sizeValue(size_t size) {
    return Variable(static_cast<int>(size));
}

}  // namespace eskarn::script
