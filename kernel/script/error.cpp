// The interpreter's one error reporter.
#include "kernel/script/error.h"

#include "kernel/core/display/console_log.h"
#include "kernel/core/display/screen.h"
#include "kernel/script/text.h"
#include "runtime/base/cstdio.h"
#include "runtime/ek/string.h"

namespace {

// Where the next error goes: into this record, or to the console when it is null.
constinit EsProtectedError* gEsProtectedError = nullptr;

// The whole message, however long a path or a piece of script that it names: only a protected error, which
// pcall hands on as a value, keeps to its 255 characters. When memory runs out, `cut` serves.
void log_message(const char* cut, const char* format, va_list arguments) {
    constexpr ek::string_view kLead = "EskarnScript error: ";
    va_list measuring;
    // Measuring uses up an argument list, so it works on a copy and leaves `arguments` for the
    // real formatting.
    va_copy(measuring, arguments);
    const int length = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    ek::string line;
    if (length < 0 || !line.try_append(kLead) ||
        !line.try_resize(kLead.size() + static_cast<size_t>(length))) {
        console_logf("%s%s", kLead.data(), cut);
        return;
    }
    // The size includes the terminator, which falls on the one that the string keeps after its
    // last character.
    vsnprintf(line.data() + kLead.size(), static_cast<size_t>(length) + 1, format, arguments);
    console_log(line.c_str());
}

// Lines are counted from 0 inside and from 1 for the reader. `near` is a view that need not end in
// a null, so it is copied before it is printed with %s.
void print_error(const EsLineContext& context, ek::string_view near, const char* cut, const char* format,
                 va_list arguments) {
    log_message(cut, format, arguments);
    const auto line_number = static_cast<uint32_t>(context.index + 1);
    if (near.empty()) {
        console_logf("  at line %u", line_number);
    } else {
        char near_text[512];
        es_copy_text(near, near_text, sizeof near_text);
        console_logf("  at line %u near '%s'", line_number, near_text);
    }
    if (context.text[0] != '\0') console_logf("  %s", context.text);
    render_ui();
}

}  // namespace

bool es_verrorf(const EsLineContext& context, ek::string_view near, const char* format, va_list arguments) {
    EsProtectedError error;
    va_list whole;
    // The first formatting uses up `arguments`, and printing needs them again for the uncut
    // message.
    va_copy(whole, arguments);
    vsnprintf(error.text, sizeof error.text, format, arguments);
    // A protected error keeps only the message; the line and the nearby text are not stored.
    if (gEsProtectedError) {
        *gEsProtectedError = error;
    } else {
        print_error(context, near, error.text, format, whole);
    }
    va_end(whole);
    return false;
}

// Always false, so that a caller can report and fail in one return statement.
bool es_errorf(const EsLineContext& context, ek::string_view near, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    es_verrorf(context, near, format, arguments);
    va_end(arguments);
    return false;
}

// Redirections nest: each remembers the one before and puts it back, so they must end in reverse
// order. The destination has to outlive the redirection, and null sends errors to the console even
// inside a protected call.
EsErrorRedirection::EsErrorRedirection(EsProtectedError* destination) : previous_(gEsProtectedError) {
    gEsProtectedError = destination;
}

EsErrorRedirection::~EsErrorRedirection() {
    gEsProtectedError = previous_;
}
