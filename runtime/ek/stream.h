// Thin streams over the file layer; system code sees them as `std::ifstream` and so on.
//
// They have no buffer and no formatting of their own. A file reaches the disk when it is flushed or
// closed, and both say whether it did; a destructor closes silently. Reading a line, or the rest of a
// file, throws `runtime_error` when memory cannot hold it.
#pragma once

#include "runtime/base/file.h"
#include "runtime/ek/charconv.h"

namespace ek::io {

struct ios {
    using openmode = unsigned;
    static constexpr openmode in = 1, out = 2, binary = 4, app = 8, trunc = 16;
    static constexpr int beg = kSeekFromStart, cur = kSeekFromPosition, end = kSeekFromEnd;
};

namespace detail {
// The `ekfs_fopen` mode for a set of open-mode bits.
const char* fopen_mode(ios::openmode mode) noexcept;
}  // namespace detail

// An open file, as the thing to copy into an `ostringstream`.
struct filebuf {
    EKFSFile* file;
};

class istream {
public:
    constexpr explicit istream(EKFSFile* file = nullptr) noexcept : input_(file) {}
    constexpr virtual ~istream() = default;

    // Reads up to a line feed, dropping every carriage return. False when nothing was left.
    bool getline_into(string& line);
    filebuf rdbuf() const noexcept { return {input_}; }

protected:
    EKFSFile* input_;
};

class ostream {
public:
    constexpr explicit ostream(EKFSFile* file = nullptr) noexcept : output_(file) {}
    constexpr virtual ~ostream() = default;

    bool write(const char* bytes, size_t count) noexcept;
    bool flush() noexcept;

    ostream& operator<<(string_view text) noexcept {
        write(text.data(), text.size());
        return *this;
    }

protected:
    EKFSFile* output_;
};

// The part of a file stream that owns the file. `good` tells how the last operation went.
class basic_file {
public:
    basic_file() noexcept = default;
    basic_file(const basic_file&) = delete;
    basic_file& operator=(const basic_file&) = delete;
    ~basic_file() { close(); }

    bool is_open() const noexcept { return file_ != nullptr; }
    bool good() const noexcept { return good_; }
    explicit operator bool() const noexcept { return is_open() && good_; }
    EKFSFile* file() const noexcept { return file_; }
    // Bytes moved by the last read.
    size_t gcount() const noexcept { return count_; }
    void clear() noexcept;

    bool read_bytes(char* buffer, long long count) noexcept;
    bool write_bytes(const char* bytes, long long count) noexcept;
    bool seek_get(long long offset, int direction = ios::beg) noexcept;
    long long tell_get() noexcept;

protected:
    void open_file(const char* name, ios::openmode mode) noexcept;
    bool close() noexcept;

private:
    EKFSFile* file_ = nullptr;
    bool good_ = false;
    size_t count_ = 0;
};

// A file with an input part, an output part or both, all at one position. The bits of `Always` are
// added to every open mode.
template <ios::openmode Always, class... Parts>
class file_stream : public basic_file, public Parts... {
public:
    static constexpr ios::openmode kDefaultMode = Always ? Always : ios::in | ios::out;

    file_stream() noexcept = default;
    explicit file_stream(const char* name, ios::openmode mode = kDefaultMode) noexcept { open(name, mode); }
    // A name that holds a NUL opens nothing: as a C string it would be the name of another file.
    explicit file_stream(const string& name, ios::openmode mode = kDefaultMode) noexcept {
        if (!name.view().contains('\0')) open(name.c_str(), mode);
    }

    void open(const char* name, ios::openmode mode = kDefaultMode) noexcept {
        open_file(name, mode | Always);
        connect_parts();
    }

    // False when the changes could not be written; the file is closed all the same.
    bool close() noexcept {
        const bool written = basic_file::close();
        connect_parts();
        return written;
    }

private:
    void connect_parts() noexcept {
        if constexpr ((is_same_v<Parts, istream> || ...)) this->input_ = file();
        if constexpr ((is_same_v<Parts, ostream> || ...)) this->output_ = file();
    }
};

using ifstream = file_stream<ios::in, istream>;
using ofstream = file_stream<ios::out, ostream>;
using fstream = file_stream<0, istream, ostream>;

// Builds a text.
class ostringstream {
public:
    const string& str() const& noexcept { return text_; }
    string str() && noexcept { return ek::move(text_); }

    ostringstream& operator<<(string_view text) noexcept {
        text_.append(text);
        return *this;
    }
    ostringstream& operator<<(const char* text) noexcept { return *this << string_view(text); }
    ostringstream& operator<<(char byte) noexcept { return *this << string_view(&byte, 1); }
    ostringstream& operator<<(double value) noexcept { return *this << ek::to_string(value); }
    ostringstream& operator<<(integral auto value) noexcept { return *this << digits_of(value).c_str(); }
    ostringstream& operator<<(const void* pointer) noexcept;
    // Appends the rest of the file.
    ostringstream& operator<<(filebuf source);

    ostringstream& append_integer(long long value) noexcept { return *this << value; }
    ostringstream& append_unsigned(unsigned long long value) noexcept { return *this << value; }

private:
    string text_;
};

// These have no file and do nothing. Programs reach the console through runtime/base/console.h.
extern istream cin;
extern ostream cout, cerr, clog;

}  // namespace ek::io
