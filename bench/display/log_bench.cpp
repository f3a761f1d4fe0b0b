// A logged line, with its redraw, costs the same whatever the log holds beyond the screen.
#include <string>

#include "bench/measure.h"
#include "kernel/core/display/console_log.h"
#include "kernel/core/display/line_editor.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/platform/text_screen.h"
#include "tests/host/simulated_pc.h"

namespace {

// Neighbouring lines differ in every character, so that each scroll repaints the whole screen.
std::string long_line(size_t number) {
    return std::string(kConsoleLogLineLimit, 'a' + number % 26);
}

// Each line is logged after the log has been brought to the given size.
double seconds_per_line(size_t lines_in_log) {
    auto fill_log = [&] {
        gLogCount = 0;
        for (size_t back = lines_in_log; back > 0; --back) console_log(long_line(back).c_str());
        render_ui();
        return long_line(0);
    };
    return bench::seconds(fill_log, [](const std::string& line) { ek_kernel_host_log(line.c_str()); });
}

}  // namespace

int main() {
    const host::SimulatedPc pc({.screen_width = 1280, .screen_height = 800});
    display_initialize();
    const size_t screenful = ek_platform_text_rows() * ek_platform_text_columns() / kConsoleLogLineLimit + 1;
    bench::report("a line onto a full log", seconds_per_line(kConsoleLogCapacity), "one screenful",
                  seconds_per_line(screenful), 1.1);
}
