// The host objects behind userdata values: open files and the two console streams.
#pragma once

#include "lua/values/value.h"
#include "runtime/ek/shared_ptr.h"
#include "runtime/ek/stream.h"

namespace eskarn::lua {

struct NativeObject final : Counted {
    static constexpr ValueTag kTag = ValueTag::NativeObject;
    enum class Kind : uint8_t { File, Stream };

    NativeObject(Kind kind, ek::string name) : kind(kind), name(ek::move(name)) {}

    Kind kind;
    ek::string name;                       // a file's path, or "stdout" or "stderr"
    ek::shared_ptr<ek::io::fstream> file;  // stays attached after it is closed; empty for a stream
};

}  // namespace eskarn::lua
