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

bool ek_lua_app_stat_file(const char* name, EkapStatInfo* info) noexcept {
    return ek_program_api_call<uint32_t>(&ProgramApiTable::stat_file, name, info);
}

bool ek_lua_app_write_file(const char* name, const void* data, uint32_t size) noexcept {
    return ek_program_api_call<uint32_t>(&ProgramApiTable::write_file, name, data, size);
}

bool ek_lua_app_delete_file(const char* name) noexcept {
    return ek_program_api_call<uint32_t>(&ProgramApiTable::delete_file, name);
}

int ekfs_remove(const char* name) noexcept {
    if (!name) return fail(kErrorInvalidArgument);
    return ek_lua_app_delete_file(name) ? 0 : fail(kErrorInputOutput);
}

int ekfs_rename(const char* old_name, const char* new_name) noexcept {
    if (!old_name || !new_name) return fail(kErrorInvalidArgument);
    EkapStatInfo info{};
    if (!ek_lua_app_stat_file(old_name, &info))
        return fail(info.size != 0 ? kErrorInputOutput : kErrorNoSuchFile);

    // Writing a file onto itself and deleting the old name would lose it. Two spellings of one name
    // show by leading to the same bytes.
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

bool ekfs_read_entire_file(const char* name, void** buffer, size_t* size) noexcept {
    EkapStatInfo info{};
    if (!name || !buffer || !size || !ek_lua_app_stat_file(name, &info)) return false;
    void* copy = malloc(info.size ? info.size : 1);
    if (!copy) return false;
    *buffer = memcpy(copy, bytes_of(info), info.size);
    *size = info.size;
    return true;
}

bool ekfs_write_entire_file(const char* name, const void* data, size_t size) noexcept {
    if (!name || (!data && size != 0) || size != static_cast<uint32_t>(size)) return false;
    return ek_lua_app_write_file(name, data, static_cast<uint32_t>(size));
}
