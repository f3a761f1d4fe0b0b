// Open files: a private copy of the content and a position in it.
#include "runtime/base/file.h"

#include "runtime/base/checked.h"
#include "runtime/base/console.h"
#include "runtime/base/cstdlib.h"
#include "runtime/base/cstring.h"

namespace {

using Kind = EKFSFile::Kind;

constexpr uint64_t kFirstCapacity = 256;
constexpr uint64_t kLargestFile = UINT32_MAX;  // the kernel takes a 32-bit size
// The line feed that next_console_byte adds takes the place of the terminator, so a full line
// still fits in this many bytes.
constexpr uint32_t kConsoleLineCapacity = 510;

constexpr struct {
    const char* name;
    Kind kind;
} kConsoleFiles[] = {
    {"__ekfs_stdin", Kind::kConsoleInput},
    {"__ekfs_stdout", Kind::kConsoleOutput},
    {"__ekfs_stderr", Kind::kConsoleError},
};

// Returns -1 so that callers can pass it straight on. Without a file only `ek_errno` records the
// failure.
int fail(EKFSFile* file, int code) noexcept {
    ek_errno = code;
    if (file) file->error = true;
    return -1;
}

// The name alone decides, and the mode plays no part. False means that the name belongs to a
// regular file.
bool open_console(EKFSFile& file, const char* name) noexcept {
    for (const auto& console : kConsoleFiles) {
        if (strcmp(name, console.name) != 0) continue;
        file.kind = console.kind;
        file.readable = console.kind == Kind::kConsoleInput;
        file.writable = !file.readable;
        return true;
    }
    return false;
}

// Returns 0 or an error code. Even a reader takes a copy, since the kernel frees its own when the
// file is next written.
int open_regular(EKFSFile& file, const char* name, const char* mode) noexcept {
    if (!ekfs_normalize_name(name, file.name)) return kErrorInvalidArgument;
    // The letters count wherever they stand in the mode: "r" only reads, "w" only writes, "r+" and
    // "w+" do both, and "a" sets all three flags.
    file.readable = strpbrk(mode, "r+a");
    file.writable = strpbrk(mode, "wa+");
    file.append = strchr(mode, 'a');
    // "w" starts without the old content, so there is nothing to look up or copy.
    if (strchr(mode, 'w')) return 0;

    EkapStatInfo info{};
    if (!ek_lua_app_stat_file(file.name, &info)) {
        // Starting empty on a file that could not be loaded would replace it at the next flush.
        if (info.size != 0) return kErrorInputOutput;
        // A missing file is no error for "a" or "r+": it starts out empty.
        return file.writable ? 0 : kErrorNoSuchFile;
    }
    if (info.size != 0) {
        file.data = static_cast<uint8_t*>(malloc(info.size));
        if (!file.data) return kErrorOutOfMemory;
        memcpy(file.data, reinterpret_cast<const void*>(uintptr_t{info.address}), info.size);
    }
    file.size = file.capacity = info.size;
    if (file.append) file.position = file.size;
    return 0;
}

int next_console_byte(EKFSFile& file) noexcept {
    if (file.line_position == file.line_length) {
        // Emptied before the read, so that after a failure the next call asks for a line again.
        file.line_position = file.line_length = 0;
        if (!ek_lua_readline(file.line, kConsoleLineCapacity, "", false)) return kEndOfFile;
        file.line_length = strlen(file.line);
        // An empty line thus still yields one byte, the line feed.
        file.line[file.line_length++] = '\n';
    }
    return static_cast<uint8_t>(file.line[file.line_position++]);
}

// Copies what the content has from the position on, up to `wanted` bytes.
size_t read_content(EKFSFile& file, uint8_t* to, size_t wanted) noexcept {
    // A seek may have left the position beyond the end, where the subtraction below would wrap.
    if (file.position >= file.size) return 0;
    const uint64_t left = file.size - file.position;
    const size_t count = left < wanted ? static_cast<size_t>(left) : wanted;
    memcpy(to, file.data + file.position, count);
    file.position += count;
    return count;
}

bool write_content(EKFSFile& file, const void* from, size_t count) noexcept {
    // Appending ignores earlier seeks: each write goes to the current end.
    if (file.append) file.position = file.size;
    uint64_t end;
    // An end beyond 64 bits becomes a size that ek_lua_file_reserve is sure to refuse.
    if (!ek::checked_add(file.position, count, end)) end = UINT64_MAX;
    if (!ek_lua_file_reserve(&file, end)) return false;

    // Fills the gap that a seek past the end leaves. With size 10 and position 14, bytes 10 to 13
    // become zero before the new ones follow.
    if (file.position > file.size) {
        memset(file.data + file.size, 0, static_cast<size_t>(file.position - file.size));
    }
    memcpy(file.data + file.position, from, count);
    file.position = end;
    if (end > file.size) file.size = end;
    // The change stays in this private copy until a flush or the close hands it to the kernel.
    file.dirty = true;
    return true;
}

}  // namespace

// The caller owns the result and gives it back through ekfs_fclose, which also frees the content.
// On failure the result is null and `ek_errno` tells why.
EKFSFile* ekfs_fopen(const char* name, const char* mode) noexcept {
    if (!name || !mode) {
        ek_errno = kErrorInvalidArgument;
        return nullptr;
    }
    void* storage = malloc(sizeof(EKFSFile));
    if (!storage) {
        ek_errno = kErrorOutOfMemory;
        return nullptr;
    }
    auto* file = new (storage) EKFSFile;
    if (open_console(*file, name)) return file;
    if (const int code = open_regular(*file, name, mode)) {
        ek_errno = code;
        // When open_regular fails it has left no content allocated, so only the object itself
        // needs freeing.
        free(file);
        return nullptr;
    }
    return file;
}

// The old object is freed in any case, so callers must go on with the returned pointer, which is
// null when the new file cannot be opened.
EKFSFile* ekfs_freopen(const char* name, const char* mode, EKFSFile* file) noexcept {
    ekfs_fclose(file);
    return ekfs_fopen(name, mode);
}

int ekfs_fflush(EKFSFile* file) noexcept {
    if (!file || !file->dirty) return 0;
    // Each flush writes the whole content, not just the changed part.
    if (!ek_lua_app_write_file(file->name, file->data, static_cast<uint32_t>(file->size))) {
        // The file stays dirty, so a later flush tries again.
        return fail(file, kErrorInputOutput);
    }
    file->dirty = false;
    return 0;
}

int ekfs_fclose(EKFSFile* file) noexcept {
    if (!file) return 0;
    // Flushed first, as the content is freed next. Both blocks go even when the flush fails, so
    // the result is the caller's only notice of unsaved data.
    const int result = ekfs_fflush(file);
    free(file->data);
    free(file);
    return result;
}

int ekfs_getc(EKFSFile* file) noexcept {
    if (!file || !file->readable) return kEndOfFile;
    // Stays kEndOfFile when no branch below finds a byte, which then sets the end mark.
    int byte = file->pushed_back;
    if (byte != kEndOfFile) {
        file->pushed_back = kEndOfFile;
    } else if (file->kind == Kind::kConsoleInput) {
        byte = next_console_byte(*file);
    } else if (file->position < file->size) {
        byte = file->data[file->position++];
    }
    if (byte == kEndOfFile) file->eof = true;
    return byte;
}

// There is one place for a byte: a second call before a read replaces the first. The position and
// the content stay as they were.
int ekfs_ungetc(int byte, EKFSFile* file) noexcept {
    if (!file || byte == kEndOfFile) return kEndOfFile;
    file->eof = false;
    return file->pushed_back = static_cast<uint8_t>(byte);
}

size_t ekfs_fread(void* buffer, size_t size, size_t count, EKFSFile* file) noexcept {
    size_t wanted;
    // Refusing a total of 0 also rules out a `size` of 0, by which the result is divided at the
    // end.
    if (!buffer || !ek::checked_multiply(size, count, wanted) || wanted == 0) return 0;

    // `ekfs_getc` deals with a pushed-back byte, the console and the end; the rest goes in bulk.
    auto* to = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < wanted) {
        const int byte = ekfs_getc(file);
        // A null or unreadable file ends here as well, before read_content would use it.
        if (byte == kEndOfFile) break;
        to[done++] = static_cast<uint8_t>(byte);
        done += read_content(*file, to + done, wanted - done);
    }
    // Counts whole items only: 10 bytes read in items of 4 give 2, though the last 2 bytes are in
    // the buffer and the position is past them.
    return done / size;
}

size_t ekfs_fwrite(const void* buffer, size_t size, size_t count, EKFSFile* file) noexcept {
    size_t total;
    if (!buffer || !file || !file->writable || !ek::checked_multiply(size, count, total) || total == 0)
        return 0;
    // write_content stores all or nothing, so there is no partial count to report.
    if (file->kind == Kind::kRegular) return write_content(*file, buffer, total) ? count : 0;

    // Output and error files share the same line buffer, so their bytes mix in the order of
    // writing. The position merely counts the bytes written.
    ek_lua_write(static_cast<const char*>(buffer), total);
    file->position += total;
    return count;
}

// Makes room without changing `size`. Doubling keeps a run of small writes from reallocating each
// time: a first request for 1000 bytes goes from 256 over 512 to 1024.
bool ek_lua_file_reserve(EKFSFile* file, uint64_t size) noexcept {
    if (size <= file->capacity) return true;
    uint64_t capacity = file->capacity ? file->capacity : kFirstCapacity;
    while (capacity < size && capacity < kLargestFile) capacity *= 2;
    // Doubling 2^31 would give 2^32, one more than the limit.
    if (capacity > kLargestFile) capacity = kLargestFile;

    // When the size is beyond the limit or memory runs out, `data` and `capacity` keep their
    // values and the old content stays usable.
    void* grown = size <= capacity ? realloc(file->data, static_cast<size_t>(capacity)) : nullptr;
    if (!grown) {
        fail(file, kErrorOutOfMemory);
        return false;
    }
    file->data = static_cast<uint8_t*>(grown);
    file->capacity = capacity;
    return true;
}

int ekfs_fseek(EKFSFile* file, int64_t offset, int whence) noexcept {
    // The range check must come before `whence` serves as an index into `origins`, whose order
    // follows the seek constants.
    if (!file || file->kind != Kind::kRegular || whence < kSeekFromStart || whence > kSeekFromEnd) {
        return fail(file, kErrorInvalidArgument);
    }
    const uint64_t origins[] = {0, file->position, file->size};
    int64_t target;
    // Only targets before the start are refused. One beyond the end is allowed, and the next write
    // fills the gap.
    if (!ek::checked_add(static_cast<int64_t>(origins[whence]), offset, target) || target < 0) {
        return fail(file, kErrorInvalidArgument);
    }
    file->position = static_cast<uint64_t>(target);
    file->eof = file->position >= file->size;
    // A pushed-back byte belongs to the old position and would otherwise be read first at the new
    // one.
    file->pushed_back = kEndOfFile;
    return 0;
}

int64_t ekfs_ftell(EKFSFile* file) noexcept {
    return file ? static_cast<int64_t>(file->position) : fail(nullptr, kErrorInvalidArgument);
}

int ekfs_feof(EKFSFile* file) noexcept {
    return file && file->eof;
}

int ekfs_ferror(EKFSFile* file) noexcept {
    return file && file->error;
}

void ekfs_clearerr(EKFSFile* file) noexcept {
    if (!file) return;
    file->eof = false;
    // The next read then starts from the content or the console again.
    file->pushed_back = kEndOfFile;
}
