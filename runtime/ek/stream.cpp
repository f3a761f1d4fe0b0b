// Thin streams over the file layer.
#include "runtime/ek/stream.h"

#include "runtime/ek/exception.h"

namespace ek::io {
namespace {

// Passes requests to the `ekfs_` calls and turns their results into booleans. The class that owns
// a file also records each outcome in `good_`, while the plain streams only borrow a handle. Text
// read from a file is added with `try_append`, so that lack of memory becomes an exception instead
// of a halt.
void append_read_bytes(string& text, const char* bytes, size_t count) {
    if (!text.try_append({bytes, count})) throw runtime_error("out of memory while reading a file");
}

}  // namespace

// `constinit` makes these ready before any dynamic initialiser runs.
constinit istream cin;
constinit ostream cout, cerr, clog;

// Without `out`, the `app` and `trunc` bits are ignored; with it, `app` wins over `trunc`. So `in
// | out` gives "r+" and `out | app` gives "a".
const char* detail::fopen_mode(ios::openmode mode) noexcept {
    const bool binary = mode & ios::binary;
    if (!(mode & ios::out)) return binary ? "rb" : "r";
    if (!(mode & ios::in)) return mode & ios::app ? (binary ? "ab" : "a") : (binary ? "wb" : "w");
    if (mode & ios::app) return binary ? "a+b" : "a+";
    if (mode & ios::trunc) return binary ? "w+b" : "w+";
    return binary ? "r+b" : "r+";
}

bool istream::getline_into(string& line) {
    line.clear();
    for (int code; (code = ekfs_getc(input_)) != kEndOfFile;) {
        const auto byte = static_cast<char>(code);
        if (byte == '\n') return true;
        if (byte != '\r') append_read_bytes(line, &byte, 1);
    }
    // A last line without a line feed still counts as a line.
    return !line.empty();
}

bool ostream::write(const char* bytes, size_t count) noexcept {
    return output_ && ekfs_fwrite(bytes, 1, count, output_) == count;
}

bool ostream::flush() noexcept {
    return output_ && ekfs_fflush(output_) == 0;
}

void basic_file::open_file(const char* name, ios::openmode mode) noexcept {
    close();
    file_ = ekfs_fopen(name, detail::fopen_mode(mode));
    good_ = is_open();
}

bool basic_file::close() noexcept {
    good_ = false;
    count_ = 0;
    return ekfs_fclose(exchange(file_, nullptr)) == 0;
}

void basic_file::clear() noexcept {
    ekfs_clearerr(file_);
    good_ = is_open();
}

bool basic_file::read_bytes(char* buffer, long long count) noexcept {
    const bool possible = file_ && buffer && count >= 0;
    count_ = possible ? ekfs_fread(buffer, 1, static_cast<size_t>(count), file_) : 0;
    // A short read fails but keeps its count: asking for 100 bytes with 40 left gives false and a
    // `gcount()` of 40.
    return good_ = possible && static_cast<long long>(count_) == count;
}

bool basic_file::write_bytes(const char* bytes, long long count) noexcept {
    // The sign is tested before the cast, which would turn -1 into a huge size. The temporary
    // stream reports failure for a null file and does not close it.
    return good_ = count >= 0 && ostream(file_).write(bytes, static_cast<size_t>(count));
}

bool basic_file::seek_get(long long offset, int direction) noexcept {
    if (direction != ios::cur && direction != ios::end) direction = ios::beg;
    return good_ = file_ && ekfs_fseek(file_, offset, direction) == 0;
}

long long basic_file::tell_get() noexcept {
    good_ = is_open();
    return good_ ? ekfs_ftell(file_) : -1;
}

ostringstream& ostringstream::operator<<(const void* pointer) noexcept {
    return *this << "0x" << Digits(reinterpret_cast<uintptr_t>(pointer), 16).c_str();
}

ostringstream& ostringstream::operator<<(filebuf source) {
    char block[512];
    size_t count;
    // A short block ends the loop: 1000 bytes come as 512 and 488, while exactly 512 take a second
    // read that adds nothing.
    do {
        count = ekfs_fread(block, 1, sizeof block, source.file);
        append_read_bytes(text_, block, count);
    } while (count == sizeof block);
    return *this;
}

}  // namespace ek::io
