// Files and a console held in memory.
#include "tests/host/program_sandbox.h"

namespace host {

// Answers the program's calls from public members, which a test fills beforehand and examines
// afterwards. Typed lines are used up from the front, while writes and deletes change the files
// map directly.
std::string ProgramSandbox::take_log() {
    std::string text;
    for (const std::string& line : log) text += line + '\n';
    log.clear();
    return text;
}

ProgramServices::Load ProgramSandbox::load_file(const std::string& path, std::string& content) {
    const auto file = files.find(path);
    if (file == files.end()) return Load::kMissing;
    content = file->second;
    // The content is filled in even for an unreadable file, so its size can still be reported.
    return unreadable.contains(path) ? Load::kUnreadable : Load::kLoaded;
}

bool ProgramSandbox::store_file(const std::string& path, std::string_view content) {
    if (!read_only) files[path] = content;
    return !read_only;
}

bool ProgramSandbox::delete_file(const std::string& path) {
    return !read_only && files.erase(path) != 0;
}

void ProgramSandbox::log_line(std::string_view line) {
    // The limit counts lines, not characters.
    if (log.size() < longest_log) log.emplace_back(line);
}

std::optional<std::string> ProgramSandbox::next_typed_line() {
    if (typed.empty()) return std::nullopt;
    std::string line = std::move(typed.front());
    typed.pop_front();
    return line;
}

}  // namespace host
