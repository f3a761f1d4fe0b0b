// Writes and reads ERBC images.
#include "rosk/image.h"

#include "rosk/errors.h"
#include "runtime/base/byte_cursor.h"
#include "runtime/base/memory.h"

namespace eskarn::ruby {
namespace {

using Type = RubyValue::Type;

constexpr char kMagic[] = {'E', 'R', 'B', 'C'};
constexpr uint32_t kVersion = 1;

class ImageWriter {
public:
    RubyBytecode write(const Program& program) {
        writeBytes(kMagic, sizeof kMagic);
        writeU32(kVersion);
        writeString(program.name);
        writeList(program.constants, &ImageWriter::writeConstant);
        writeList(program.functions, &ImageWriter::writeFunction);
        if (!out.ok()) failOutOfMemory("writing bytecode");
        return {ek::move(bytes)};
    }

private:
    void writeBytes(const void* data, size_t size) { out.write_bytes(data, size); }
    void writeU8(uint8_t value) { out.write_le(value); }
    void writeU32(uint32_t value) { out.write_le(value); }
    void writeI32(int32_t value) { out.write_le(value); }

    void writeString(ek::string_view text) {
        writeU32(static_cast<uint32_t>(text.size()));
        writeBytes(text.data(), text.size());
    }

    template <typename T, typename WriteItem>
    void writeList(const ek::vector<T>& items, WriteItem writeItem) {
        writeU32(static_cast<uint32_t>(items.size()));
        for (const T& item : items) (this->*writeItem)(item);
    }

    void writeConstant(const RubyValue& constant) {
        writeU8(static_cast<uint8_t>(constant.type));
        switch (constant.type) {
            case Type::Nil: return;
            case Type::Integer: return out.write_le(constant.asInteger());
            case Type::Float: return out.write_le(constant.asFloat());
            case Type::Boolean: return writeU8(constant.asBoolean());
            case Type::String: return writeString(constant.asString().view());
            default: fail("bytecode serializer only supports scalar constants");
        }
    }

    void writeFunction(const CompiledFunction& function) {
        writeString(function.name);
        writeList(function.parameters, &ImageWriter::writeString);
        writeList(function.instructions, &ImageWriter::writeInstruction);
    }

    void writeInstruction(const Instruction& instruction) {
        writeU8(static_cast<uint8_t>(instruction.op));
        writeI32(instruction.a);
        writeI32(instruction.b);
        writeU32(instruction.line);
    }

    ek::vector<uint8_t> bytes;
    ek::ByteWriter<ek::vector<uint8_t>> out{bytes};
};

class ImageReader {
public:
    explicit ImageReader(const ek::vector<uint8_t>& bytes) : in(bytes.data(), bytes.size()) {}

    Program read() {
        if (in.size() < sizeof kMagic + sizeof kVersion) fail("bytecode file is too small");
        if (memcmp(take(sizeof kMagic), kMagic, sizeof kMagic) != 0) fail("invalid bytecode header");
        if (readPrimitive<uint32_t>() != kVersion) fail("unsupported bytecode version");

        Program program{readString(), readList(&ImageReader::readConstant),
                        readList(&ImageReader::readFunction)};
        if (program.functions.empty()) fail("bytecode contains no entry function");
        return program;
    }

private:
    const uint8_t* take(size_t size, const char* whenShort = "bytecode is truncated") {
        const uint8_t* bytes = in.take(size);
        if (!bytes) fail(whenShort);
        return bytes;
    }

    template <typename T>
    T readPrimitive() {
        return ek::load_le<T>(take(sizeof(T)));
    }

    ek::string readString() {
        const uint32_t size = readPrimitive<uint32_t>();
        return ek::string(reinterpret_cast<const char*>(take(size, "bytecode string exceeds file size")),
                          size);
    }

    // Reserves nothing ahead, so that a corrupt count ends at the end of the image and not of memory.
    template <typename T>
    ek::vector<T> readList(T (ImageReader::*readItem)()) {
        ek::vector<T> items;
        for (uint32_t count = readPrimitive<uint32_t>(); count > 0; --count) {
            if (!items.try_push_back((this->*readItem)())) failOutOfMemory("reading bytecode");
        }
        return items;
    }

    RubyValue readConstant() {
        switch (static_cast<Type>(readPrimitive<uint8_t>())) {
            case Type::Nil: return nullptr;
            case Type::Integer: return readPrimitive<long long>();
            case Type::Float: return readPrimitive<double>();
            case Type::Boolean: return readPrimitive<uint8_t>() != 0;
            case Type::String: return readString();
            default: fail("bytecode constant type is not supported");
        }
    }

    CompiledFunction readFunction() {
        CompiledFunction function;
        function.name = readString();
        function.parameters = readList(&ImageReader::readString);
        function.instructions = readList(&ImageReader::readInstruction);
        return function;
    }

    // An unknown code is refused here, before anything runs, rather than passed over by the machine.
    Instruction readInstruction() {
        const auto op = static_cast<OpCode>(readPrimitive<uint8_t>());
        if (op > kLastOpCode) fail("bytecode instruction code is not supported");
        return {op, readPrimitive<int32_t>(), readPrimitive<int32_t>(), readPrimitive<uint32_t>()};
    }

    ek::ByteReader in;
};

}  // namespace

RubyBytecode serializeProgram(const Program& program) {
    return ImageWriter().write(program);
}

Program deserializeProgram(const RubyBytecode& bytecode) {
    Program program = ImageReader(bytecode.bytes).read();
    finalizeProgramMetadata(program);
    return program;
}

}  // namespace eskarn::ruby
