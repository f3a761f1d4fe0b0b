// The operations of the stand-in table, with the kernel's rules for lines and typed input.
#include "tests/host/program_api.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/base/ctype.h"
#include "runtime/base/heap.h"
#include "runtime/base/program_api.h"

namespace host {
namespace {

// Fills a table with functions that check a program's arguments, strip leading slashes and apply
// the line rules, then pass the work to the current ProgramServices. Making a service puts it in
// front of the one before, and destroying it brings that one back, so services must end in the
// reverse of the order in which they were made. File bytes lent to a program live in the service's
// own map, so they also end with the service.
constexpr size_t kLongestTypedLine = 511;
constexpr char kEscape = 0x1B;

ProgramServices* gServices = nullptr;

ProgramServices& services() {
    if (!gServices) {
        // The constructor sets gServices, so making this object is all that the first call needs.
        static ProgramServices process;
    }
    return *gServices;
}

std::string relative(const char* path) {
    return path + std::strspn(path, "/");
}

// A missing file leaves the info untouched. An unreadable one fills in its size and still returns
// false, so the two cases differ for the caller.
uint32_t stat_file(const char* path, EkapStatInfo* info) {
    if (!path || !info) return false;
    std::string content;
    const ProgramServices::Load load = services().load_file(relative(path), content);
    if (load == ProgramServices::Load::kMissing) return false;
    *info = {0, static_cast<uint32_t>(content.size()), 0};
    if (load == ProgramServices::Load::kUnreadable) return false;

    const auto [lent, is_new] = services().lent_files.try_emplace(relative(path));
    // Swapped only when the content differs, so an address from an earlier call stays good while
    // the file is unchanged. Lending other files does not move it either, as map entries stay in
    // place.
    if (is_new || lent->second != content) lent->second.swap(content);
    // An empty file keeps the address 0.
    if (info->size != 0) info->address = ek_program_api_address(lent->second.data());
    return true;
}

uint32_t write_file(const char* path, const char* data, uint32_t size) {
    if (!path || (!data && size != 0)) return false;
    const bool stored = services().store_file(relative(path), {data, size});
    // Erased after the store, because the data may itself point into the lent bytes. This happens
    // even when the store fails.
    services().lent_files.erase(relative(path));
    return stored;
}

uint32_t delete_file(const char* path) {
    if (!path) return false;
    services().lent_files.erase(relative(path));
    return services().delete_file(relative(path));
}

uint32_t log_line(const char* text) {
    services().log_line(text ? text : "");
    return true;
}

enum class Edit { kLine, kCancelled, kTooLong };

// Applies the keys as the kernel's editor does. Characters past `longest` are not kept, but a backspace
// takes them first, and a line that still has any of them is too long.
Edit edit_line(std::string_view keys, size_t longest, bool allow_cancel, std::string& line) {
    // With a longest of 3, the keys "abcd" keep "abc" and count one unkept. A backspace then
    // lowers the count and leaves "abc", which fits.
    size_t unkept = 0;
    for (const char key : keys) {
        // Escape cancels only on an empty line. With text there it clears the line, so a second
        // Escape is needed to cancel.
        if (key == kEscape && line.empty() && allow_cancel) return Edit::kCancelled;
        if (key == kEscape) {
            line.clear();
            unkept = 0;
        }
        if (key == '\b' && unkept > 0) {
            --unkept;
        } else if (key == '\b' && !line.empty()) {
            line.pop_back();
        }
        if (ek::isprint(key) && line.size() < longest) {
            line += key;
        } else if (ek::isprint(key)) {
            ++unkept;
        }
    }
    return unkept == 0 ? Edit::kLine : Edit::kTooLong;
}

// A line too long for the buffer is logged and refused, and the next one is read in its place.
uint32_t read_line(char* buffer, uint32_t capacity, const char* prompt, uint32_t allow_cancel) {
    if (!buffer || capacity == 0) return false;
    buffer[0] = '\0';
    // One byte is kept for the terminator, which keeps the strcpy below within the buffer. A
    // capacity of 1 accepts only an empty line.
    const size_t longest = std::min<size_t>(capacity - 1, kLongestTypedLine);
    for (;;) {
        const std::optional<std::string> keys = services().next_typed_line();
        std::string line;
        const Edit edit = keys ? edit_line(*keys, longest, allow_cancel, line) : Edit::kCancelled;
        if (edit == Edit::kCancelled) return false;
        // As in the kernel, an empty line that was taken leaves no trace in the log.
        if (edit == Edit::kTooLong || !line.empty()) {
            // The prompt counts towards the 511 characters, so the log may lose the end of a line
            // that the buffer gets in full.
            services().log_line(((prompt ? prompt : "@ ") + line).substr(0, kLongestTypedLine));
        }
        if (edit == Edit::kLine) {
            std::strcpy(buffer, line.c_str());
            return true;
        }
        services().log_line("line too long: at most " + std::to_string(longest) + " characters");
    }
}

ProgramApiTable make_table() {
    ProgramApiTable table{ProgramApiTable::kMagic, ProgramApiTable::kVersion, sizeof(ProgramApiTable)};
    table.stat_file = ek_program_api_address(stat_file);
    table.write_file = ek_program_api_address(write_file);
    table.delete_file = ek_program_api_address(delete_file);
    table.log_line = ek_program_api_address(log_line);
    table.read_line = ek_program_api_address(read_line);
    table.allocate = ek_program_api_address(ek_probe_heap_alloc);
    table.release = ek_program_api_address(ek_probe_heap_free);
    table.resize = ek_program_api_address(ek_probe_heap_realloc);
    return table;
}

}  // namespace

ProgramServices::ProgramServices() : outer_(gServices) {
    gServices = this;
}

ProgramServices::~ProgramServices() {
    gServices = outer_;
}

ProgramServices::Load ProgramServices::load_file(const std::string& path, std::string& content) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return Load::kMissing;
    // Sized before the file is opened, so that stat_file can report the length of a file that
    // cannot be read.
    content.resize(static_cast<size_t>(status.st_size));
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return Load::kUnreadable;
    const bool whole = std::fread(content.data(), 1, content.size(), file) == content.size();
    std::fclose(file);
    return whole ? Load::kLoaded : Load::kUnreadable;
}

bool ProgramServices::store_file(const std::string& path, std::string_view content) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // Writing zero bytes makes fwrite return 0, which would look like a failure, so empty content
    // is let through first.
    const bool whole = content.empty() || std::fwrite(content.data(), content.size(), 1, file) == 1;
    // The close comes first in the test so that it happens even after a short write. It can fail
    // too, when the last buffered bytes do not reach the disk.
    return std::fclose(file) == 0 && whole;
}

bool ProgramServices::delete_file(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

void ProgramServices::log_line(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::putchar('\n');
}

std::optional<std::string> ProgramServices::next_typed_line() {
    std::fflush(stdout);
    std::string line;
    int key;
    while ((key = std::getchar()) != EOF && key != '\n') line += static_cast<char>(key);
    // A last line without a line feed is still returned, and the call after it reports the end.
    if (key == EOF && line.empty()) return std::nullopt;
    return line;
}

}  // namespace host

ProgramApiTable& ek_program_api_table() noexcept {
    static ProgramApiTable table = host::make_table();
    return table;
}
