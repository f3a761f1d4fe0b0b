// Operations on whole files, each one or two calls of the kernel.
#include "runtime/base/cstdlib.h"
#include "runtime/base/cstring.h"
#include "runtime/base/file.h"

namespace {

int fail(int code) noexcept {
    ek_errno = code;
    return -1;
}

const void* bytes_of(const EkapStatInfo& info) noexcept {
    return reinterpret_cast<const void*>(uintptr_t{info.address});
}

}  // namespace

bool ekfs_normalize_name(const char* name, PathBuffer& path) noexcept {
    if (name && normalize_path(name, path)) return true;
    ek_errno = kErrorInvalidArgument;
    return false;
}

bool ek_lua_app_stat_file(const char* name, EkapStatInfo* info) noexcept {
    return ek_program_api_call<uint32_t>(&ProgramApiTable::stat_file, name, info);
}

bool ek_lua_app_write_file(const char* name, const void* data, uint32_t size) noexcept {
    return ek_program_api_call<uint32_t>(&ProgramApiTable::write_file, name, data, size);
}

bool ek_lua_app_delete_file(const char* name) noexcept {
    return ek_program_api_call<uint32_t>(&ProgramApiTable::delete_file, name);
}

int ekfs_remove(const char* given_name) noexcept {
    PathBuffer name;
    if (!ekfs_normalize_name(given_name, name)) return -1;
    return ek_lua_app_delete_file(name) ? 0 : fail(kErrorInputOutput);
}

int ekfs_rename(const char* given_old_name, const char* given_new_name) noexcept {
    PathBuffer old_name, new_name;
    if (!ekfs_normalize_name(given_old_name, old_name) || !ekfs_normalize_name(given_new_name, new_name))
        return -1;
    EkapStatInfo info{};
    if (!ek_lua_app_stat_file(old_name, &info))
        return fail(info.size != 0 ? kErrorInputOutput : kErrorNoSuchFile);

    // Writing a file onto itself and deleting the old name would lose it. Two names of one file that
    // normalizing does not bring together show by leading to the same bytes.
    if (strcmp(old_name, new_name) == 0) return 0;
    EkapStatInfo target{};
    if (info.address != 0 && ek_lua_app_stat_file(new_name, &target) && target.address == info.address)
        return 0;

    const auto write_new = [&] { return ek_lua_app_write_file(new_name, bytes_of(info), info.size); };
    bool moved = write_new() && ek_lua_app_delete_file(old_name);
    // An empty file has no bytes to show that by, but it is easily made again.
    if (moved && info.size == 0 && !ek_lua_app_stat_file(new_name, &target)) moved = write_new();
    return moved ? 0 : fail(kErrorInputOutput);
}

bool ekfs_read_entire_file(const char* given_name, void** buffer, size_t* size) noexcept {
    EkapStatInfo info{};
    PathBuffer name;
    if (!ekfs_normalize_name(given_name, name) || !buffer || !size || !ek_lua_app_stat_file(name, &info))
        return false;
    void* copy = malloc(info.size ? info.size : 1);
    if (!copy) return false;
    *buffer = memcpy(copy, bytes_of(info), info.size);
    *size = info.size;
    return true;
}

bool ekfs_write_entire_file(const char* given_name, const void* data, size_t size) noexcept {
    PathBuffer name;
    if (!ekfs_normalize_name(given_name, name) || (!data && size != 0) || size != static_cast<uint32_t>(size))
        return false;
    return ek_lua_app_write_file(name, data, static_cast<uint32_t>(size));
}
