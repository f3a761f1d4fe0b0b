// The methods of files and of the console streams.
//
// What can go wrong with a file is a result, not an error. A short read or a refused write does not spoil
// the file: each operation starts from a clean state.

#include <limits.h>

#include "lua/library/builtin.h"
#include "lua/library/library.h"
#include "lua/values/operators.h"

namespace eskarn::lua {
namespace {

constexpr char kNotOpen[] = "file is not open";
constexpr char kWriteFailed[] = "failed to write file";

// The receiver's file, or null once it has been closed.
std::fstream* openFileOf(const NativeCall& call) {
    std::fstream& file = *call.requireUserData(0, NativeObject::Kind::File).file;
    file.clear();
    return file.is_open() ? &file : nullptr;
}

// In pieces, so that a huge count costs no more memory than the file has bytes.
Value readUpTo(std::fstream& file, long long count) {
    char piece[4096];
    Value bytes("");
    for (bool isWhole = true; isWhole && count > 0; count -= file.gcount()) {
        isWhole = file.read_bytes(piece, ek::min<long long>(count, sizeof piece));
        appendText(bytes.string(), {piece, file.gcount()});
    }
    return bytes;
}

MultiValue readFile(const NativeCall& call) {
    std::fstream* file = openFileOf(call);
    if (!file) return Value();
    if (call[1].isString() && call[1].text() == "*a") return readUpTo(*file, LLONG_MAX);

    const long long count = call.requireInteger(1, IntegerReading::Position);
    const Value bytes = readUpTo(*file, count);
    return count > 0 && bytes.text().empty() ? Value() : bytes;
}

MultiValue writeFile(const NativeCall& call) {
    std::fstream* file = openFileOf(call);
    if (!file) return softFailure(kNotOpen);
    for (const Value& value : call.arguments.subspan(1)) {
        const TextOf text(value);
        const ek::string_view bytes = text;
        if (!file->write(bytes.data(), bytes.size())) return softFailure(kWriteFailed);
    }
    return call[0];
}

MultiValue seekFile(const NativeCall& call) {
    struct Origin {
        const char* name;
        int direction;
    };
    static constexpr Origin kOrigins[] = {
        {"set", std::ios::beg}, {"cur", std::ios::cur}, {"end", std::ios::end}};

    std::fstream* file = openFileOf(call);
    if (!file) return softFailure(kNotOpen);
    const ek::string_view whence = call.has(1) ? call.requireString(1).view() : "cur";
    const long long offset = call.has(2) ? call.requireInteger(2, IntegerReading::Position) : 0;
    for (const Origin& origin : kOrigins) {
        if (whence != origin.name) continue;
        if (!file->seek_get(offset, origin.direction)) return softFailure("seek failed");
        return Value::makeInteger(file->tell_get());
    }
    return softFailure("invalid seek mode");
}

// This is the moment at which the data reaches the volume, or fails to.
MultiValue closeFile(const NativeCall& call) {
    std::fstream* file = openFileOf(call);
    if (file && !file->close()) return softFailure(kWriteFailed);
    return Value::makeBoolean(true);
}

MultiValue writeStream(const NativeCall& call) {
    call.requireUserData(0, NativeObject::Kind::Stream);
    writeAndFlush(call.arguments.subspan(1));
    return call[0];
}

constexpr char kFilePrefix[] = "file:";
constexpr Builtin kFileMethods[] = {
    {"file:read", 1, 2, readFile},
    {"file:write", 2, kAnyNumber, writeFile},
    {"file:seek", 1, 3, seekFile},
    {"file:close", 1, 1, closeFile},
};
constexpr Builtin kStreamWrite = {"stream:write", 2, kAnyNumber, writeStream};

}  // namespace

Value nativeObjectField(const NativeObject& object, ek::string_view name) {
    if (object.kind == NativeObject::Kind::Stream) {
        return name == "write" ? makeBuiltinValue(kStreamWrite, object.name + ":write") : Value();
    }
    const ek::string fullName = ek::string(kFilePrefix) + name;
    for (const Builtin& method : kFileMethods) {
        if (fullName == method.name) return makeBuiltinValue(method, fullName);
    }
    return Value();
}

}  // namespace eskarn::lua
