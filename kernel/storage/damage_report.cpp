// The mount's line about damage. It is one line, however many files are named in it, so it is built here
// and pushed whole: a name may hold any byte, a line break too.
#include "kernel/storage/damage_report.h"

#include "kernel/core/display/console_log.h"
#include "kernel/storage/devices.h"
#include "runtime/base/cstdio.h"
#include "runtime/base/cstring.h"

namespace {

// Room kept at the end for the count of the files that the line has no room to name.
constexpr size_t kRoomForTheRest = 24;

// What the line says of damage that no single file carries. A damaged chain names its files instead.
struct DoubtText {
    VolumeDoubt doubt;
    const char* text;
};

constexpr DoubtText kDoubtTexts[] = {
    {kDoubtFolderRecords, "folder records out of place"},
    {kDoubtNames, "malformed names"},
    {kDoubtStrayRecords, "stray records"},
};

class Line {
public:
    void add(const char* text) {
        const size_t length = ek::min(strlen(text), sizeof text_ - 1 - length_);
        memcpy(text_ + length_, text, length);
        length_ += length;
    }

    bool has_room_for(size_t length) const { return length_ + length + kRoomForTheRest < sizeof text_; }
    void push() const { console_push_line_internal(text_, length_, true, true); }

private:
    char text_[kConsoleLogLineLimit + 1] = {};
    size_t length_ = 0;
};

}  // namespace

void storage_report_damage(const FilesystemState& volume, uint32_t device_id) {
    if (!volume.is_damaged()) return;
    char number[kRoomForTheRest];
    Line line;
    if (device_id == kNoDevice) {
        line.add("the mounted volume");
    } else {
        snprintf(number, sizeof number, "volume %u", device_id);
        line.add(number);
    }
    line.add(" is damaged");
    const char* separator = ": ";
    if (volume.is_read_only()) {
        line.add(separator);
        line.add("mounted read-only");
        separator = "; ";
    }
    for (const DoubtText& doubt : kDoubtTexts) {
        if (!(volume.doubts & doubt.doubt)) continue;
        line.add(separator);
        line.add(doubt.text);
        separator = "; ";
    }

    const char* before_name = "unreadable: ";
    uint32_t unnamed = 0;
    for (const FileEntry& entry : volume.files) {
        if (!entry.damaged || entry.is_directory()) continue;
        if (unnamed == 0 && line.has_room_for(strlen(separator) + strlen(before_name) + strlen(entry.path))) {
            line.add(separator);
            line.add(before_name);
            line.add(entry.path);
            separator = ", ";
            before_name = "";
        } else {
            ++unnamed;
        }
    }
    if (unnamed != 0) {
        snprintf(number, sizeof number, " and %u more", unnamed);
        line.add(number);
    }
    line.push();
}
