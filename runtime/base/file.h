// Files in the style of the standard file functions, over a kernel that only moves whole files.
//
// An open file is a private copy. The volume sees changes at `ekfs_fflush` or `ekfs_fclose`, and only
// if something was written: a file opened with "w" and left alone is neither created nor emptied.
// The names "__ekfs_stdin", "__ekfs_stdout" and "__ekfs_stderr" open the console. Every other name goes to
// the kernel normalized; a name too long for that names no file, and is refused with `ek_errno` 22.
#pragma once

#include "runtime/base/path.h"
#include "runtime/base/program_api.h"

inline constexpr int kEndOfFile = -1;

// Values of `whence`.
inline constexpr int kSeekFromStart = 0;
inline constexpr int kSeekFromPosition = 1;
inline constexpr int kSeekFromEnd = 2;

struct EKFSFile {
    enum class Kind : uint32_t { kRegular, kConsoleInput, kConsoleOutput, kConsoleError };

    Kind kind = Kind::kRegular;
    PathBuffer name = {};  // normalized
    uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t capacity = 0;
    uint64_t position = 0;
    int pushed_back = kEndOfFile;
    bool readable = false, writable = false, append = false;
    bool dirty = false, eof = false, error = false;

    // Console input: the line being handed out, with its line feed.
    char line[512] = {};
    size_t line_length = 0;
    size_t line_position = 0;
};

// Failures leave their reason in `ek_errno`.
EKFSFile* ekfs_fopen(const char* name, const char* mode) noexcept;
EKFSFile* ekfs_freopen(const char* name, const char* mode, EKFSFile* file) noexcept;
int ekfs_fflush(EKFSFile* file) noexcept;
int ekfs_fclose(EKFSFile* file) noexcept;

int ekfs_getc(EKFSFile* file) noexcept;
int ekfs_ungetc(int byte, EKFSFile* file) noexcept;
size_t ekfs_fread(void* buffer, size_t size, size_t count, EKFSFile* file) noexcept;
size_t ekfs_fwrite(const void* buffer, size_t size, size_t count, EKFSFile* file) noexcept;
int ekfs_fseek(EKFSFile* file, int64_t offset, int whence) noexcept;
int64_t ekfs_ftell(EKFSFile* file) noexcept;

int ekfs_feof(EKFSFile* file) noexcept;
int ekfs_ferror(EKFSFile* file) noexcept;
// Clears end-of-file and drops a pushed-back byte; the error indicator stays.
void ekfs_clearerr(EKFSFile* file) noexcept;

// Grows the file's buffer to hold `size` bytes.
bool ek_lua_file_reserve(EKFSFile* file, uint64_t size) noexcept;

// Whole files.

// Puts the normalized `name` into `path`. False, with `ek_errno` 22, for a null name or one too long.
bool ekfs_normalize_name(const char* name, PathBuffer& path) noexcept;

bool ek_lua_app_stat_file(const char* name, EkapStatInfo* info) noexcept;
bool ek_lua_app_write_file(const char* name, const void* data, uint32_t size) noexcept;
bool ek_lua_app_delete_file(const char* name) noexcept;

int ekfs_remove(const char* name) noexcept;
int ekfs_rename(const char* old_name, const char* new_name) noexcept;
// The caller frees the buffer.
bool ekfs_read_entire_file(const char* name, void** buffer, size_t* size) noexcept;
bool ekfs_write_entire_file(const char* name, const void* data, size_t size) noexcept;

// A program always works on the volume that the kernel has mounted: it has no images of its own
// and no virtual files.

inline int ekfs_mount_image(const void*, size_t) noexcept {
    return 0;
}
inline void ekfs_unmount() noexcept {}
inline bool ekfs_is_mounted() noexcept {
    return true;
}
inline int ekfs_register_virtual_file(const char*, const void*, size_t) noexcept {
    return 0;
}
inline void ekfs_clear_virtual_files() noexcept {}
inline const void* ekfs_image_data() noexcept {
    return nullptr;
}
inline size_t ekfs_image_size() noexcept {
    return 0;
}
inline int ekfs_export_image(const char*) noexcept {
    return 0;
}
