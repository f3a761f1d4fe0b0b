// ESBC, the file format of compiled programs.
//
// Little-endian and unpadded; a string or a list is a u32 count followed by its items. The header and the
// lines, which the kernel reads too, come first, then the tables. Version 5 added source paths, version 6
// line numbers. `transfer` states the layout once, for the writer and the reader alike.
#include "runtime/base/byte_cursor.h"
#include "runtime/ek/stream.h"
#include "script/core/interpreter.h"

namespace eskarn::script {
namespace {

// Turns a BytecodeProgram into ESBC bytes and back, in memory or through a file. Writer and Reader
// offer the same calls (`byte`, `word`, `text`, `list`, `version`), so one template, `transfer`,
// walks the program's fields in file order for both. Writer appends to a buffer and is asked once
// at the end whether that worked, while Reader checks each piece as it takes it and fails at the
// first bad one. What the file does not hold is derived after the transfer, in
// `deserializeBytecode`.
constexpr uint32_t kMagic = 0x43425345;  // "ESBC"
constexpr uint16_t kOldestVersion = 4;
constexpr uint16_t kVersionWithPaths = 5;
constexpr uint16_t kVersionWithLineNumbers = 6;

class Writer {
public:
    explicit Writer(ek::vector<uint8_t>& bytes) : out_(bytes) {
        out_.write_le(kMagic);
        // Header and tables both follow this constant, not the program's own version, so a program
        // read from an older file is written back in the current layout.
        out_.write_le(version);
    }
    bool ok() const { return out_.ok(); }

    void byte(auto value) { out_.write_u8(static_cast<uint8_t>(value)); }
    void word(size_t value) { out_.write_le(static_cast<uint32_t>(value)); }
    // The text "if" takes six bytes: the count 02 00 00 00, then the two characters, with no
    // terminator.
    void text(const ek::string& value) {
        word(value.size());
        out_.write_bytes(value.data(), value.size());
    }
    void list(const auto& items, auto transferItem) {
        word(items.size());
        for (const auto& item : items) transferItem(item);
    }

    const uint16_t version = BytecodeProgram::kCurrentVersion;

private:
    ek::ByteWriter<ek::vector<uint8_t>> out_;
};

class Reader {
public:
    Reader(ek::span<const uint8_t> bytes, ek::string_view name)
        : in_(bytes.data(), bytes.size()), name_(name) {
        // The magic is checked before the version, so a foreign file is reported as such and not
        // as an unsupported version.
        if (read<uint32_t>() != kMagic) fail("Invalid bytecode file (bad magic): ", name);
        version = read<uint16_t>();
        if (version < kOldestVersion || version > BytecodeProgram::kCurrentVersion) {
            fail("Unsupported bytecode version: ", IntText(version).view());
        }
    }

    template <typename Field>
    void byte(Field& value) {
        value = static_cast<Field>(read<uint8_t>());
    }
    // The executor would pass an unknown opcode over, so a file that holds one is refused before it runs.
    void byte(BytecodeOpcode& op) {
        // Naming the template argument picks the template above; a plain `byte(op)` would choose
        // this overload again and never end.
        byte<BytecodeOpcode>(op);
        if (op > kLastBytecodeOpcode) fail("Invalid bytecode file (unknown opcode): ", name_);
    }
    void word(auto& value) { value = read<uint32_t>(); }
    void text(ek::string& value) {
        const uint32_t size = read<uint32_t>();
        value = ek::string(reinterpret_cast<const char*>(take(size)), size);
    }
    // Reserves nothing: a list grows only by items that are really there.
    void list(auto& items, auto transferItem) {
        // Each item is filled before the next is appended, so the reference from `emplace_back`
        // stays good while it is used. Every item takes at least one byte, so a count larger than
        // the file fails as truncated at the first item without data.
        for (uint32_t count = read<uint32_t>(); count != 0; --count) transferItem(items.emplace_back());
    }

    uint16_t version;

private:
    // Every read passes through here, and the check comes before the pointer is used. `fail` does
    // not return, so callers need no test of their own.
    const uint8_t* take(size_t size) {
        const uint8_t* bytes = in_.take(size);
        if (!in_.ok()) fail("Invalid bytecode file (truncated): ", name_);
        return bytes;
    }

    template <typename Number>
    Number read() {
        return ek::load_le<Number>(take(sizeof(Number)));
    }

    ek::ByteReader in_;
    // Only a view: the caller's name must outlive the reader, as must the bytes.
    ek::string_view name_;
};

// Serves the program and each declared function. From a version 4 file `sourcePath` keeps its
// default.
void transferOrigin(auto& file, auto& origin) {
    file.text(origin.scriptDirectory);
    if (file.version >= kVersionWithPaths) file.text(origin.sourcePath);
}

void transfer(auto& file, auto& program) {
    // The comma fold runs from left to right, so the order of the arguments is the order in the
    // file.
    const auto words = [&](auto&... fields) { (file.word(fields), ...); };
    const auto loop = [&](auto& entry) { words(entry.line, entry.bodyChunk); };

    // The order of these calls is the format. A new field needs a new version and a test of
    // `file.version`, as `sourceLine` has, or older files would be read out of step.
    transferOrigin(file, program);
    file.list(program.lines, [&](auto& line) {
        file.text(line.text);
        if (file.version >= kVersionWithLineNumbers) file.word(line.sourceLine);
        file.list(line.tokens, [&](auto& token) { file.text(token); });
    });
    file.list(program.instructions, [&](auto& instruction) {
        file.byte(instruction.op);
        words(instruction.a, instruction.b);
    });
    file.list(program.chunks, [&](auto& chunk) {
        words(chunk.firstInstruction, chunk.instructionCount);
        file.byte(chunk.hasLocals);
    });
    file.list(program.ifGroups, [&](auto& group) {
        file.list(group.branches, [&](auto& branch) {
            words(branch.line, branch.bodyChunk);
            file.byte(branch.isElse);
        });
    });
    file.list(program.whileLoops, loop);
    file.list(program.repeatLoops, [&](auto& entry) { words(entry.untilLine, entry.bodyChunk); });
    file.list(program.numericForLoops, loop);
    file.list(program.genericForLoops, loop);
    file.list(program.functionDecls, [&](auto& function) {
        words(function.declLine, function.bodyChunk, function.bodyStartLine, function.endLine);
        transferOrigin(file, function);
    });
}

}  // namespace

ek::vector<uint8_t> EskarnScript::serializeBytecode(const BytecodeProgram& program) {
    ek::vector<uint8_t> bytes;
    Writer writer(bytes);
    transfer(writer, program);
    // One test after the whole transfer is enough, because nothing uses the bytes before it.
    if (!writer.ok()) fail("out of memory while writing bytecode");
    return bytes;
}

BytecodeProgram EskarnScript::deserializeBytecode(ek::span<const uint8_t> bytes, ek::string_view name) {
    Reader reader(bytes, name);
    BytecodeProgram program;
    program.version = reader.version;
    transfer(reader, program);
    // Versions 4 and 5 hold no line numbers, so each line gets its index in the table: the third
    // line gets 2.
    if (reader.version < kVersionWithLineNumbers) {
        for (size_t index = 0; index < program.lines.size(); ++index) program.lines[index].sourceLine = index;
    }
    // The file gives a line only its text, tokens and number, so the rest of what execution needs
    // has to be prepared here. The inline chunks are not stored either.
    prepareParsedLines(program.lines, symbols, Expressions::TokensOnly);
    program.findInlineChunks();
    return program;
}

void EskarnScript::saveBytecode(const BytecodeProgram& program, const ek::string& path) {
    // Serializing comes before opening, because opening empties the file: if memory runs out, an
    // earlier file at this path is still whole.
    const ek::vector<uint8_t> bytes = serializeBytecode(program);
    std::ofstream file(path, std::ios::binary);
    if (!file.is_open()) fail("Failed to open bytecode file for writing: ", path);
    // The bytes reach the volume only when the file is closed.
    const bool written =
        file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size()) && file.close();
    if (!written) fail("Failed to write bytecode file: ", path);
}

BytecodeProgram EskarnScript::loadBytecode(const ek::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) fail("Failed to open bytecode file for reading: ", path);
    file.seek_get(0, std::ios::end);
    const long long size = file.tell_get();
    file.seek_get(0);
    ek::vector<uint8_t> bytes;
    // The sign is tested before the cast, which would turn a negative size into a huge one.
    if (size < 0 || !bytes.try_resize(static_cast<size_t>(size)))
        fail("Failed to size bytecode file: ", path);
    // An empty file skips the read and is refused by Reader, which finds no magic.
    if (size > 0 && !file.read_bytes(reinterpret_cast<char*>(bytes.data()), size)) {
        fail("Invalid bytecode file (truncated data): ", path);
    }
    return deserializeBytecode({bytes.data(), bytes.size()}, path);
}

}  // namespace eskarn::script
