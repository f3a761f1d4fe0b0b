// Reading a line. Serial bytes are turned into keys, so both sources share one set of editing rules; the only
// difference is that what comes from the serial port is echoed back to it.
//
// No caller ever receives part of a line. Characters typed past the limit are counted, not kept, and a line
// that still has any of them when Enter comes is refused whole: the user is told and types it again.
#include "kernel/core/display/line_editor.h"

#include "kernel/core/display/canvas.h"
#include "kernel/core/display/console_log.h"
#include "kernel/core/display/keys.h"
#include "kernel/core/display/program_console.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/platform/platform.h"
#include "runtime/base/memory.h"
#include "runtime/ek/utility.h"

char gInputLine[kInputLineSize];
const char* gPromptOverride;

namespace {

bool gSerialIgnoreLf;

// Edits gInputLine under a prompt, and takes both off the screen when it goes.
class LineEditor {
public:
    LineEditor(const char* prompt, size_t limit, bool allow_cancel)
        : prompt_(prompt), outer_prompt_(gPromptOverride), limit_(limit), allow_cancel_(allow_cancel) {
        set_length(0);
        gPromptOverride = prompt;
        redraw();
        if (gSerialReady) ek_platform_serial_write(prompt);
    }

    ~LineEditor() {
        set_length(0);
        gPromptOverride = outer_prompt_;
        render_ui();
    }

    // True once Enter ends a line that fits, false when it is cancelled.
    bool run() {
        for (;;) {
            const uint16_t key = poll_key();
            const uint8_t ascii = key & 0xFF;
            const uint8_t scan = key >> 8;
            if (key == kNoKey) {
                if (cursor_blink_on() != cursor_shown_) redraw();
            } else if (ascii == '\r' || scan == kScanEnter) {
                echo("\n");
                if (overflow_ == 0) return true;
                refuse_line();
            } else if (ascii == kAsciiEscape || scan == kScanEscape) {
                echo("\n");
                if (length_ == 0 && allow_cancel_) return false;
                start_over();
            } else if (ascii == '\b' || scan == kScanBackspace) {
                erase_last();
            } else if (is_printable_ascii(ascii)) {
                append(ascii);
            }
        }
    }

    size_t length() const { return length_; }

private:
    uint16_t poll_key() {
        uint8_t byte;
        from_serial_ = serial_poll_char(&byte);
        if (!from_serial_) return ek_platform_poll_key_ax();
        if (byte == '\r') gSerialIgnoreLf = true;
        return key_from_serial_byte(byte);
    }

    void start_over() {
        set_length(0);
        overflow_ = 0;
        echo(prompt_);
        redraw();
    }

    // The log shows what the editor held behind its prompt, as for any typed line, and then why it went.
    void refuse_line() {
        console_logf("%s%s", prompt_, gInputLine);
        report_line_too_long(limit_);
        start_over();
    }

    // Backspace takes the last character typed, which is an unkept one while there are any.
    void erase_last() {
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (length_ == 0) return;
        set_length(length_ - 1);
        echo("\b \b");
        redraw();
    }

    void append(char character) {
        if (length_ == limit_) {
            ++overflow_;
            return;
        }
        gInputLine[length_] = character;
        set_length(length_ + 1);
        echo(&gInputLine[length_ - 1]);
        redraw();
    }

    void set_length(size_t length) {
        length_ = length;
        gInputLine[length] = '\0';
    }

    void echo(const char* text) const {
        if (from_serial_) ek_platform_serial_write(text);
    }

    void redraw() {
        cursor_shown_ = cursor_blink_on();
        render_ui();
    }

    const char* prompt_;
    const char* outer_prompt_;
    size_t limit_;
    bool allow_cancel_;
    size_t length_ = 0;
    size_t overflow_ = 0;  // characters typed past the limit and not yet erased
    bool cursor_shown_ = false;
    bool from_serial_ = false;
};

void take_screen_back_from_program() {
    gAppConsole.active = false;
    gPixelModeActive = false;
}

}  // namespace

bool read_line_internal(char* buffer, size_t capacity, const char* prompt, bool allow_cancel, bool log_line) {
    if (!buffer || capacity == 0) return false;
    if (!prompt) prompt = kPrompt;
    buffer[0] = '\0';

    // The caller's buffer may be gInputLine itself, which the editor empties as it leaves.
    char line[kInputLineSize];
    size_t size;
    {
        LineEditor editor(prompt, ek::min(capacity, kInputLineSize) - 1, allow_cancel);
        if (!editor.run()) return false;
        size = editor.length() + 1;
        memcpy(line, gInputLine, size);
        if (log_line && line[0] != '\0') console_logf("%s%s", prompt, line);
    }
    memcpy(buffer, line, size);
    return true;
}

void report_line_too_long(size_t limit) {
    console_logf("line too long: at most %u characters", static_cast<unsigned>(limit));
    render_ui();
}

void read_line() {
    read_line_internal(gInputLine, sizeof gInputLine, kPrompt, false, false);
}

bool serial_poll_char(uint8_t* out) {
    if (!out || !gSerialReady) return false;
    char byte;
    while (ek_platform_serial_poll_char(&byte)) {
        const bool ends_pair = gSerialIgnoreLf && byte == '\n';
        gSerialIgnoreLf = false;
        if (ends_pair) continue;
        *out = byte;
        return true;
    }
    return false;
}

uint32_t ek_kernel_host_log(const char* text) {
    take_screen_back_from_program();
    gInputLine[0] = '\0';
    console_log(text);
    render_ui();
    return 1;
}

uint32_t ek_kernel_host_readline(char* buffer, uint32_t capacity, const char* prompt, uint32_t allow_cancel) {
    take_screen_back_from_program();
    return read_line_internal(buffer, capacity, prompt, allow_cancel != 0, true);
}
