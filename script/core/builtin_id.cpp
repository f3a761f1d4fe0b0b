// The registered name behind each builtin id.
#include "script/core/builtin_id.h"

namespace eskarn::script {
namespace {

// Indexed by BuiltinId.
constexpr const char* kBuiltinNames[] = {
    "",
    "assert",
    "getTimeMs",
    "toString",
    "toNumber",
    "error",
    "pcall",
    "load",
    "pairs",
    "ipairs",
    "next",
    "select",
    "collectGarbage",
    "len",
    "string.len",
    "string.upper",
    "string.sub",
    "string.find",
    "string.match",
    "string.gmatch",
    "string.byte",
    "string.format",
    "string.gsub",
    "table.insert",
    "table.remove",
    "table.concat",
    "table.sort",
    "math.floor",
    "math.ceil",
    "math.abs",
    "math.min",
    "math.max",
    "math.sin",
    "math.cos",
    "math.rad",
    "math.log",
    "math.sqrt",
    "utf8.len",
};
constexpr size_t kBuiltinCount = sizeof kBuiltinNames / sizeof *kBuiltinNames;
// Compares only the counts, so a new name and its id must be put at the same place in both lists
// by hand. Two swapped names would still compile and give each other's id.
static_assert(kBuiltinCount == static_cast<size_t>(BuiltinId::Utf8Len) + 1);

}  // namespace

BuiltinId builtinIdFromName(ek::string_view name) {
    // The whole name must match: `string.len` gives StringLen, while `len` gives Len. The position
    // of the match is itself the id.
    for (size_t id = 0; id < kBuiltinCount; ++id) {
        if (name == kBuiltinNames[id]) return static_cast<BuiltinId>(id);
    }
    return BuiltinId::None;
}

}  // namespace eskarn::script
