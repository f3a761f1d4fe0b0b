// The file table beside a plain list of names: whatever leaves it, and however it comes back, every name
// stays findable at its own index, and the table lists them in the order of the list.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/storage/file_table.h"

namespace {

FileEntry entry_named(const std::string& name) {
    FileEntry entry;
    // std::string::copy writes no terminating null, so reading the path as a C string relies on
    // the bytes after the name being zero already.
    name.copy(entry.path, name.size());
    return entry;
}

// An index into names_ is the index expected in the table, so a gap has to stay in the list as ""
// to hold its place. The test edits names_ directly and calls drop_final_gaps after whatever can
// leave a gap at the end.
class Model {
public:
    void expect_matches(const FileTable& table) const {
        std::vector<std::string> listed, live;
        for (const FileEntry& entry : table) listed.push_back(entry.path);
        for (size_t index = 0; index < names_.size(); ++index) {
            if (names_[index].empty()) continue;
            live.push_back(names_[index]);
            ASSERT_EQ(table.find(names_[index].c_str()), index) << names_[index];
        }
        EXPECT_EQ(listed, live);
        EXPECT_EQ(table.size(), live.size());
        EXPECT_EQ(table.slot_count(), names_.size());
        // With names a, "", c the table must report 3 slots, 2 files and 1 gap.
        EXPECT_EQ(table.gaps(), names_.size() - live.size());
    }

    // Clearing c in a, "", c has to leave just a, since the table is expected to give up its
    // trailing gaps too.
    void drop_final_gaps() {
        while (!names_.empty() && names_.back().empty()) names_.pop_back();
    }

    std::vector<std::string> names_;  // "" for a gap, never last
};

TEST(FileTable, EveryNameStaysFindableAtItsIndex) {
    FileTable table;
    Model model;
    std::mt19937 random(29);
    const auto some_file = [&] {
        size_t index;
        // This ends only because the list is not empty here and its last name is never a gap.
        do {
            index = random() % model.names_.size();
        } while (model.names_[index].empty());
        return index;
    };

    for (int step = 0; step < 6000; ++step) {
        const uint32_t choice = random() % 16;
        if (choice < 7 || model.names_.empty()) {
            const std::string name = "file " + std::to_string(step);
            ASSERT_TRUE(table.append(entry_named(name)));
            // A second append of the same name must be refused and change nothing; the model takes
            // the name once.
            EXPECT_FALSE(table.append(entry_named(name)));
            model.names_.push_back(name);
        } else if (choice < 13) {
            const size_t index = some_file();
            // Vacating keeps every later index where it was. Choice 12 refills the slot at once,
            // while 7 to 11 leave the gap.
            FileEntry entry = table.vacate(index);
            ASSERT_EQ(model.names_[index], entry.path);
            if (choice == 12) {
                table.refill(index, std::move(entry));
            } else {
                model.names_[index].clear();
                model.drop_final_gaps();
            }
        } else if (choice < 15) {
            const size_t index = some_file();
            // Removing, unlike vacating, moves each later index down by one, and put_back has to
            // move them up again.
            FileEntry entry = table.remove(index);
            if (choice == 14) {
                table.put_back(index, std::move(entry));
            } else {
                model.names_.erase(model.names_.begin() + static_cast<std::ptrdiff_t>(index));
                model.drop_final_gaps();
            }
        } else {
            table.close_gaps();
            std::erase(model.names_, "");
        }
        // A failed ASSERT inside expect_matches returns only from that function, so the wrapper is
        // what stops the test here.
        if (step % 50 == 0) ASSERT_NO_FATAL_FAILURE(model.expect_matches(table)) << "step " << step;
    }
    model.expect_matches(table);
}

}  // namespace
