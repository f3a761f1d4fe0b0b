// ELBC containers. Despite the name they hold source text, whose syntax was checked when it was written.
//
//     "ELBC", u32 version, u32 length and the chunk name, u32 length and the source
//
// Numbers are little-endian, and bytes after the source are ignored.

#include "lua/engine/interpreter.h"
#include "runtime/base/byte_cursor.h"

namespace eskarn::lua {
namespace {

// Four characters without a terminator. A string literal would make sizeof 5 and shift everything
// after the magic.
constexpr char kMagic[] = {'E', 'L', 'B', 'C'};
// readHeader accepts exactly this number, so raising it shuts out containers written before.
constexpr uint32_t kVersion = 1;

// The text "abc" takes seven bytes: 3, 0, 0, 0 and then the letters, with no terminator.
void writeString(ek::ByteWriter<LuaBytecode>& writer, const ek::string& text) {
    writer.write_le(static_cast<uint32_t>(text.size()));
    writer.write_bytes(text.data(), text.size());
}

ek::string readString(ek::ByteReader& reader) {
    const auto length = reader.read_le<uint32_t>();
    if (!reader.ok()) throw ek::runtime_error("bytecode is truncated");
    // The length comes from the file. Taking the bytes first means that a length beyond the end
    // fails before any string is allocated for it.
    const uint8_t* bytes = reader.take(length);
    if (!bytes) throw ek::runtime_error("bytecode string exceeds file size");
    return ek::string(reinterpret_cast<const char*>(bytes), length);
}

void readHeader(ek::ByteReader& reader) {
    // Eight bytes cover both magic and version, so neither read below can run past the end.
    if (reader.size() < sizeof kMagic + sizeof kVersion)
        throw ek::runtime_error("bytecode file is too small");
    if (memcmp(reader.take(sizeof kMagic), kMagic, sizeof kMagic) != 0) {
        throw ek::runtime_error("invalid EskarnLua bytecode header");
    }
    if (reader.read_le<uint32_t>() != kVersion)
        throw ek::runtime_error("unsupported EskarnLua bytecode version");
}

}  // namespace

LuaBytecode LuaVM::compileScript(const ek::string& source, const ek::string& chunkName) {
    // Parsed only for its errors: bad syntax throws here, before anything is written, and the
    // result is dropped.
    impl->parseScript(source, chunkName);

    LuaBytecode bytecode;
    ek::ByteWriter writer(bytecode);
    writer.write_bytes(kMagic, sizeof kMagic);
    writer.write_le(kVersion);
    writeString(writer, chunkName);
    writeString(writer, source);
    // One check after the last write stands for all of them, those in writeString included.
    if (!writer.ok()) throw ek::runtime_error("out of memory while writing bytecode");
    return bytecode;
}

bool LuaVM::writeBytecodeFile(const ek::string& source, const ek::string& outputPath,
                              const ek::string& chunkName, ek::string* error) {
    try {
        // Compiling comes before opening, so a source with a syntax error leaves an existing
        // output file untouched.
        const LuaBytecode bytecode = compileScript(source, chunkName);
        std::ofstream file(outputPath, std::ios::binary);
        if (!file.is_open()) throw ek::runtime_error("failed to open file for writing: " + outputPath);
        // Closing is checked too, since buffered bytes may reach the file only then.
        if (!file.write(reinterpret_cast<const char*>(bytecode.data()), bytecode.size()) || !file.close()) {
            throw ek::runtime_error("failed to write file: " + outputPath);
        }
        return true;
    } catch (const ek::exception& failure) {
        if (error) *error = failure.what();
        return false;
    }
}

LuaResult LuaVM::runBytecode(const LuaBytecode& bytecode) {
    try {
        ek::ByteReader reader(bytecode.data(), bytecode.size());
        readHeader(reader);
        // The name has to be read in a statement of its own: it lies before the source, and the
        // order in which a call's arguments are evaluated is not fixed.
        const ek::string chunkName = readString(reader);
        return runScriptString(readString(reader), chunkName);
    } catch (const ek::exception& failure) {
        return Impl::makeFailure(failure.what());
    }
}

LuaResult LuaVM::runBytecodeFile(const ek::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return Impl::makeFailure("failed to open file: " + path);

    // A failed seek counts as size -1, so the next line handles it together with a failed tell.
    const long long size = file.seek_get(0, std::ios::end) ? file.tell_get() : -1;
    if (size < 0 || !file.seek_get(0)) return Impl::makeFailure("failed to size file: " + path);

    LuaBytecode bytecode;
    // An empty file skips the read and is refused by readHeader as too small.
    if (!bytecode.try_resize(static_cast<size_t>(size)) ||
        (size > 0 && !file.read_bytes(reinterpret_cast<char*>(bytecode.data()), size))) {
        return Impl::makeFailure("failed to read file: " + path);
    }
    // Closed first, so the file is not held open while its script runs.
    file.close();
    return runBytecode(bytecode);
}

}  // namespace eskarn::lua
