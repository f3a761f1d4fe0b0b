// Builtins that talk to the person at the console.
#include "kernel/core/display/canvas.h"
#include "kernel/core/display/console_log.h"
#include "kernel/core/display/keys.h"
#include "kernel/core/display/line_editor.h"
#include "kernel/core/display/program_console.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/display/theme.h"
#include "kernel/core/identity.h"
#include "kernel/core/platform/platform.h"
#include "kernel/script/builtins/families.h"
#include "kernel/script/text.h"
#include "runtime/base/cstdio.h"

namespace {

constexpr size_t kLongestConsoleText = 511;

// The keys that were typed ahead, with their backspaces applied.
class InstantInput {
public:
    void append(uint8_t ascii, uint8_t scan) {
        if (length_ > 0 && (scan == kScanBackspace || ascii == kAsciiDelete || ascii == '\b')) {
            --length_;
        } else if (is_printable_ascii(ascii) && scan != kScanEscape && scan != kScanEnter &&
                   length_ < sizeof text_) {
            text_[length_++] = static_cast<char>(ascii);
        }
    }
    ek::string_view view() const { return {text_, length_}; }

private:
    char text_[kLongestConsoleText];
    size_t length_ = 0;
};

bool drain_input(EsCall& call) {
    InstantInput input;
    for (uint8_t byte; serial_poll_char(&byte);) input.append(byte, 0);
    while (const uint16_t key = ek_platform_poll_key_ax()) input.append(key & 0xFF, key >> 8);
    return call.give_string(input.view());
}

}  // namespace

bool es_builtin_assert(EsCall& call) {
    if (call.argc() == 0) return call.fail("assert expects a value");
    if (es_value_truthy(call.args[0])) return call.give(call.args[0]);
    if (call.argc() == 1) return call.fail("assertion failed");
    return es_fail_with_value(call, call.args[1]);
}

bool es_builtin_print(EsCall& call) {
    EsStringBuilder text(kLongestConsoleText);
    text.append_joined(call.args);
    if (text.failed()) return call.out_of_memory("building print text");
    console_log(text.c_str());
    if (!graphics_canvas_active()) render_ui();
    return call.give(es_make_int(0));
}

bool es_builtin_serial(EsCall& call) {
    EsStringBuilder text(kLongestConsoleText);
    text.append_joined(call.args);
    if (text.failed()) return call.out_of_memory("building serial text");
    ek_platform_serial_write(text.c_str());
    ek_platform_serial_write("\n");
    return call.give(es_make_int(0));
}

bool es_builtin_cls(EsCall& call) {
    if (call.argc() > 1 || (call.argc() == 1 && !call.args[0].is_numeric())) {
        return call.fail("cls expects no arguments or a single boolean/number");
    }
    gSplashVisible = es_value_truthy(es_value_at(call.args, 0));
    gAppConsole.active = false;
    gPixelModeActive = false;
    gLogCount = 0;
    gInputLine[0] = '\0';
    display_fill_theme_surfaces();
    render_ui();
    return call.give(es_make_int(0));
}

bool es_builtin_input(EsCall& call) {
    if (call.argc() > 1) return call.fail("input expects no arguments or a single \"instant\" mode string");
    if (call.argc() == 0) {
        gInputLine[0] = '\0';
        render_ui();
        read_line();
        return call.give_string(gInputLine);
    }
    const char* mode;
    if (!es_expect_string_arg(call, 0, mode)) return false;
    if (!es_token_equals(mode, "instant"))
        return call.fail("input only supports \"instant\" as an optional mode");
    return drain_input(call);
}

bool es_builtin_date(EsCall& call) {
    return call.give_string(kSystemBuildDate);
}

bool es_builtin_ver(EsCall& call) {
    char text[128];
    snprintf(text, sizeof text, "%s v%s (%s)", kScriptLanguageName, kScriptLanguageVersion,
             kScriptLanguageRelease);
    return call.give_string(text);
}
