// The interpreter's one error reporter.
#include "kernel/script/error.h"

#include "kernel/core/display/console_log.h"
#include "kernel/core/display/screen.h"
#include "kernel/script/text.h"
#include "runtime/base/cstdio.h"

namespace {

constinit EsProtectedError* gEsProtectedError = nullptr;

void print_error(const EsLineContext& context, ek::string_view near, const char* message) {
    console_logf("EskarnScript error: %s", message);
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
    vsnprintf(error.text, sizeof error.text, format, arguments);
    if (gEsProtectedError) {
        *gEsProtectedError = error;
    } else {
        print_error(context, near, error.text);
    }
    return false;
}

bool es_errorf(const EsLineContext& context, ek::string_view near, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    es_verrorf(context, near, format, arguments);
    va_end(arguments);
    return false;
}

EsErrorRedirection::EsErrorRedirection(EsProtectedError* destination) : previous_(gEsProtectedError) {
    gEsProtectedError = destination;
}

EsErrorRedirection::~EsErrorRedirection() {
    gEsProtectedError = previous_;
}
