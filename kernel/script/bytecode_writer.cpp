// Writing ESBC files for SAVEBC. The image is complete before the file is touched.
#include "kernel/script/bytecode.h"
#include "kernel/script/token.h"
#include "kernel/storage/filesystem.h"
#include "runtime/base/byte_cursor.h"

namespace {

using Writer = ek::ByteWriter<ek::vector<uint8_t>>;

void write_count(Writer& out, size_t count) {
    out.write_le(static_cast<uint32_t>(count));
}

void write_string(Writer& out, ek::string_view text) {
    write_count(out, text.size());
    out.write_bytes(text.data(), text.size());
}

// From the first token to the last, which leaves out the comment and the outer blanks.
ek::string_view code_of(const ek::vector<EsToken>& tokens) {
    if (tokens.empty()) return "";
    const char* first = tokens.front().text.begin();
    return {first, static_cast<size_t>(tokens.back().text.end() - first)};
}

bool write_line(Writer& out, ek::string_view line, size_t number) {
    ek::vector<EsToken> tokens;
    if (es_tokenize_line(line, tokens) != EsTokenizeResult::Done) return false;
    write_string(out, code_of(tokens));
    write_count(out, number);
    write_count(out, tokens.size());
    for (const EsToken& token : tokens) write_string(out, token.text);
    return true;
}

// The body of an empty version 1 program. Under the version 6 header it happens to read as no directory, a
// path of one byte and no lines, and files like this exist.
void write_empty_program(Writer& out) {
    constexpr uint32_t kWords[] = {0, 1, static_cast<uint32_t>(EsBytecodeOpcode::HALT), 0, 0};
    for (uint32_t word : kWords) out.write_le(word);
}

}  // namespace

bool es_encode_bytecode(const EsLines& lines, ek::vector<uint8_t>& image) {
    Writer out(image);
    out.write_bytes(kEsBytecodeMagic.data(), kEsBytecodeMagic.size());
    out.write_le(kEsBytecodeVersion);
    if (lines.empty()) {
        write_empty_program(out);
        return out.ok();
    }

    write_string(out, "");  // source directory
    write_string(out, "");  // source path
    write_count(out, lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!write_line(out, lines[i], i + 1)) return false;
    }
    return out.ok();
}

bool save_bytecode_file(const char* path, const EsLines& lines) {
    ek::vector<uint8_t> image;
    return es_encode_bytecode(lines, image) && fs_write_file(path, image.data(), image.size());
}
