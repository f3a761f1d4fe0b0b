// The io and os libraries. The methods of what io.open returns are in native_methods.cpp.

#include "lua/library/builtin.h"
#include "runtime/base/cstdlib.h"

namespace eskarn::lua {
namespace {

// Other letters, "+" among them, are ignored.
std::ios::openmode openModeOf(ek::string_view letters) {
    std::ios::openmode mode = 0;
    for (const char letter : letters) {
        if (letter == 'r') mode |= std::ios::in;
        if (letter == 'w') mode |= std::ios::out | std::ios::trunc;
        if (letter == 'a') mode |= std::ios::out | std::ios::app;
        if (letter == 'b') mode |= std::ios::binary;
    }
    return mode & std::ios::out ? mode : mode | std::ios::in;
}

MultiValue openFile(const NativeCall& call) {
    const ek::string path(call.requireString(0).view());
    const auto file =
        ek::make_shared<std::fstream>(path, openModeOf(call.has(1) ? call.requireString(1).view() : "r"));
    if (!file->is_open()) return softFailure("failed to open file: " + path);

    call.vm.closeOnShutdown(file);
    auto* object = new NativeObject(NativeObject::Kind::File, path);
    object->file = file;
    return Value(object);
}

MultiValue writeToConsole(const NativeCall& call) {
    writeAndFlush(call.arguments);
    return Value::makeBoolean(true);
}

MultiValue execute(const NativeCall& call) {
    return Value::makeInteger(system(call.requireString(0).c_str()));
}

MultiValue exitRun(const NativeCall& call) {
    const long long code = call.has(0) ? call.requireInteger(0) : 0;
    throw ExitSignal{static_cast<int32_t>(code)};
}

constexpr Builtin kIoBuiltins[] = {
    {"io.open", 1, 2, openFile},
    {"io.write", 1, kAnyNumber, writeToConsole},
};

constexpr Builtin kOsBuiltins[] = {
    {"os.execute", 1, 1, execute},
    {"os.exit", 0, 1, exitRun},
};

}  // namespace

constexpr BuiltinList kIoLibrary = kIoBuiltins;
constexpr BuiltinList kOsLibrary = kOsBuiltins;

}  // namespace eskarn::lua
