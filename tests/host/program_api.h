// The Linux stand-in for the program API table: memory comes from the real heap, and files and the
// console from whichever `ProgramServices` was made last.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// As it stands, this is the process itself: the current folder is the volume, standard input the
// keyboard and standard output the log.
class ProgramServices {
public:
    enum class Load { kLoaded, kMissing, kUnreadable };

    ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    virtual ~ProgramServices();

    // Paths come without their leading slashes.
    virtual Load load_file(const std::string& path, std::string& content);
    virtual bool store_file(const std::string& path, std::string_view content);
    virtual bool delete_file(const std::string& path);
    virtual void log_line(std::string_view line);
    // Nothing when the input is used up, which counts as Escape.
    virtual std::optional<std::string> next_typed_line();

    // Like the kernel's copy of a file, the bytes that `stat_file` points at go when the file is written.
    std::map<std::string, std::string> lent_files;

private:
    ProgramServices* outer_;
};

}  // namespace host
