// Reading ESBC files. The kernel runs source lines, so it takes only those and skips the tokens, and whatever
// compiled tables follow them.
#include "kernel/script/bytecode.h"

#include "kernel/script/source.h"
#include "kernel/storage/filesystem.h"
#include "runtime/base/byte_cursor.h"
#include "runtime/base/cstdio.h"

namespace {

constexpr uint16_t kVersionWithInstructions = 1;
constexpr uint16_t kVersionWithLines = 4;
constexpr uint16_t kVersionWithSourcePath = 5;

// Version 1 spells a line as PUSH_INT (its text, its token count) and one PUSH_STRING for each token.
struct EsInstruction {
    // PUSH_INT starts a line, PUSH_STRING gives one of its tokens, and HALT ends the program.
    EsBytecodeOpcode opcode;
    // An index into the string table: the line's text for PUSH_INT, the token's for PUSH_STRING.
    uint32_t a;
    // The number of PUSH_STRING instructions that follow a PUSH_INT. It is not looked at for the
    // others.
    uint32_t b;
};

// The braces matter: they fix the order of the three reads from left to right, which the arguments
// of an ordinary call would not.
EsInstruction read_instruction(ek::ByteReader& code) {
    // The opcode is the low byte of a word.
    return {static_cast<EsBytecodeOpcode>(code.read_le<uint32_t>()), code.read_le<uint32_t>(),
            code.read_le<uint32_t>()};
}

// Serves one load. All the reading methods share the cursor `file_`, so the order of their calls
// is the layout of the file. Each returns false once `error_` is filled in, and callers pass that
// straight up.
class BytecodeReader {
public:
    BytecodeReader(const void* data, size_t size, EsLines& lines, EsBytecodeError& error)
        : file_(data, size), lines_(lines), error_(error) {}

    bool read() {
        file_.skip(kEsBytecodeMagic.size());
        const auto version = file_.read_le<uint16_t>();
        // The magic is checked from the start of the data, wherever the cursor is. A file that
        // ends before its version gets this message too.
        if (!file_.ok() || !es_is_bytecode(file_.data(), file_.size()))
            return fail("invalid bytecode file (bad magic)");
        if (version == kVersionWithInstructions) return read_instruction_form();
        // Versions 2 and 3 fall between the two forms and are refused, like 0 and anything above
        // 6.
        if (version >= kVersionWithLines && version <= kEsBytecodeVersion) return read_line_form(version);
        return fail("unsupported bytecode version: %u", version);
    }

private:
    bool read_line_form(uint16_t version) {
        ek::string_view ignored;
        uint32_t line_count;
        if (!read_string("source directory length", "source directory", ignored)) return false;
        if (version >= kVersionWithSourcePath && !read_string("source path length", "source path", ignored))
            return false;
        if (!read_number("line count", line_count)) return false;
        // Nothing is reserved from the count, which comes from the file. One that is too large
        // ends in a truncation error when the records run out.
        while (line_count-- > 0) {
            if (!read_line_record(version)) return false;
        }
        return true;
    }

    bool read_line_record(uint16_t version) {
        ek::string_view text, token;
        uint32_t line_number, token_count;
        if (!read_string("line length", "line text", text)) return false;
        if (version == kEsBytecodeVersion && !read_number("source line number", line_number)) return false;
        if (!read_number("token count", token_count)) return false;
        // The tokens are read only to find where the next record starts, since each has a length
        // of its own.
        while (token_count-- > 0) {
            if (!read_string("token length", "token", token)) return false;
        }
        return es_lines_push(lines_, text) || fail("out of memory while loading bytecode");
    }

    bool read_instruction_form() {
        uint32_t string_count, instruction_count;
        if (!read_number("header", string_count) || !read_number("header", instruction_count)) return false;
        // These are views into the file's data, so that data has to stay in place until the lines
        // are decoded.
        ek::vector<ek::string_view> strings;
        while (strings.size() < string_count) {
            ek::string_view text;
            if (!read_string("string length", "string data", text)) return false;
            if (!strings.try_push_back(text)) return fail("out of memory while loading bytecode");
        }
        // The product needs 64 bits: 357913942 instructions take 4294967304 bytes, which 32 bits
        // would turn into 8 and so let a short file pass.
        const ek::ByteReader code =
            file_.slice(file_.position(), uint64_t{instruction_count} * kEsInstructionSize);
        return code.ok() ? decode_lines(code, strings) : truncated("code");
    }

    // The code is a whole number of instructions long, so whenever the cursor is not at the end a
    // full one can be read. A line of three tokens takes four instructions. Code that simply ends
    // is accepted as well as code with a HALT.
    bool decode_lines(ek::ByteReader code, const ek::vector<ek::string_view>& strings) {
        while (!code.at_end()) {
            const EsInstruction line = read_instruction(code);
            if (line.opcode == EsBytecodeOpcode::HALT) break;
            if (line.opcode != EsBytecodeOpcode::PUSH_INT)
                return malformed("expected PUSH_INT at start of line");
            if (line.a >= strings.size()) return malformed("line text id out of range");
            // The tokens are checked and dropped, but they must be walked to reach the PUSH_INT of
            // the next line.
            for (uint32_t i = 0; i < line.b; ++i) {
                if (code.at_end()) return malformed("unexpected end of stream");
                const EsInstruction token = read_instruction(code);
                if (token.opcode != EsBytecodeOpcode::PUSH_STRING)
                    return malformed("expected PUSH_STRING token");
                if (token.a >= strings.size()) return malformed("token string id out of range");
            }
            if (!es_lines_push(lines_, strings[line.a])) return fail("out of memory while decoding bytecode");
        }
        return true;
    }

    bool read_number(const char* field, uint32_t& out) {
        out = file_.read_le<uint32_t>();
        return file_.ok() || truncated(field);
    }

    bool read_string(const char* length_field, const char* text_field, ek::string_view& out) {
        uint32_t length;
        if (!read_number(length_field, length)) return false;
        // The view is formed before the check, so after a failure `out` must not be used. Callers
        // return at once.
        out = {reinterpret_cast<const char*>(file_.take(length)), length};
        return file_.ok() || truncated(text_field);
    }

    bool truncated(const char* field) { return fail("invalid bytecode file (truncated %s)", field); }
    bool malformed(const char* problem) { return fail("bytecode decode error: %s", problem); }

    // The attribute counts `this` as argument 1, so the format is 2. A message longer than
    // `error_.text` is cut.
    [[gnu::format(printf, 2, 3)]] bool fail(const char* format, ...) {
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(error_.text, sizeof error_.text, format, arguments);
        va_end(arguments);
        return false;
    }

    ek::ByteReader file_;
    EsLines& lines_;
    EsBytecodeError& error_;
};

}  // namespace

// Looks at the magic alone, so true does not mean that the version is supported. Data shorter than
// the magic gives false.
bool es_is_bytecode(const void* data, size_t size) {
    return ek::string_view(static_cast<const char*>(data), size).starts_with(kEsBytecodeMagic);
}

bool es_load_bytecode_data(const void* data, size_t size, EsLines& lines, EsBytecodeError& error) {
    // Lines read before an error are dropped with this local list.
    EsLines loaded;
    if (!BytecodeReader(data, size, loaded, error).read()) return false;
    lines = ek::move(loaded);
    return true;
}

bool load_bytecode_file(const char* path, EsLines& lines, EsBytecodeError& error) {
    const uint8_t* data;
    uint64_t size;
    if (fs_read_file(path, &data, &size))
        return es_load_bytecode_data(data, static_cast<size_t>(size), lines, error);
    error = {"failed to open bytecode file"};
    return false;
}
