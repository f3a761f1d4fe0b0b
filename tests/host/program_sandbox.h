// Files and a console held in memory. While one of these lives, the program API table works on it.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <vector>

#include "tests/host/program_api.h"

namespace host {

class ProgramSandbox : public ProgramServices {
public:
    std::map<std::string, std::string> files;  // by path, without the leading slash
    std::set<std::string> unreadable;          // these of the files cannot be loaded
    bool read_only = false;
    std::deque<std::string> typed;
    std::vector<std::string> log;
    size_t longest_log = SIZE_MAX;  // further lines are dropped

    // The log so far, each line with a line feed; empties it.
    std::string take_log();

private:
    Load load_file(const std::string& path, std::string& content) override;
    bool store_file(const std::string& path, std::string_view content) override;
    bool delete_file(const std::string& path) override;
    void log_line(std::string_view line) override;
    std::optional<std::string> next_typed_line() override;
};

}  // namespace host
