// The texts of the splash.
#include "kernel/core/display/splash.h"

#include "kernel/core/display/upcalls.h"
#include "kernel/core/display/visual_layout.h"
#include "kernel/core/identity.h"
#include "kernel/core/platform/platform.h"
#include "runtime/base/cstdio.h"
#include "runtime/base/cstring.h"
#include "runtime/base/runtime_state.h"

namespace {

constexpr char kCredits[] = "Made with care by the Kelmora OS contributors";
constexpr size_t kLineSize = 192;

constexpr uint64_t kKiB = 1 << 10;
constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kGiB = 1 << 30;

struct CompactBytes {
    explicit CompactBytes(uint64_t bytes) { format_compact_bytes(bytes, text); }

    bool is_zero() const { return strcmp(text, "0 B") == 0; }

    char text[kCompactBytesSize];
};

// Figures that are unknown, or that would only repeat their neighbour, are left out.
void format_memory_line(char* line) {
    const CompactBytes disk(fs_free_bytes());
    const CompactBytes unused(ek_platform_heap_free_bytes64());
    const CompactBytes initial(ek_platform_heap_total_bytes64());
    const CompactBytes detected(ek_platform_runtime_state()->detected_memory_bytes);
    if (!initial.is_zero() && strcmp(initial.text, detected.text) != 0) {
        snprintf(line, kLineSize, "%s disk free   %s free / %s init / %s detected", disk.text, unused.text,
                 initial.text, detected.text);
    } else if (!detected.is_zero()) {
        snprintf(line, kLineSize, "%s disk free   %s free / %s detected", disk.text, unused.text,
                 detected.text);
    } else {
        snprintf(line, kLineSize, "%s disk free   %s RAM free", disk.text, unused.text);
    }
}

}  // namespace

void format_compact_bytes(uint64_t bytes, char* out) {
    const auto in_units = [bytes](uint64_t unit) { return static_cast<unsigned>(bytes / unit); };
    const unsigned tenths_of_gib = bytes % kGiB * 10 / kGiB;
    if (bytes < kKiB) {
        snprintf(out, kCompactBytesSize, "%u B", in_units(1));
    } else if (bytes < kMiB) {
        snprintf(out, kCompactBytesSize, "%u KB", in_units(kKiB));
    } else if (bytes < kGiB) {
        snprintf(out, kCompactBytesSize, "%u MB", in_units(kMiB));
    } else if (bytes < 10 * kGiB && tenths_of_gib != 0) {
        snprintf(out, kCompactBytesSize, "%u.%u GB", in_units(kGiB), tenths_of_gib);
    } else {
        snprintf(out, kCompactBytesSize, "%u GB", in_units(kGiB));
    }
}

void splash_append_lines(VisualLayout* layout) {
    static char language[kLineSize], author[kLineSize], memory[kLineSize];
    snprintf(language, sizeof language, "%s v%s (%s)", kScriptLanguageName, kScriptLanguageVersion,
             kScriptLanguageRelease);
    snprintf(author, sizeof author, "by %s", kSystemAuthor);
    format_memory_line(memory);

    const char* const lines[] = {kSystemTitle,     "", language, author, memory, "",
                                 kSystemBuildDate, "", kCredits, ""};
    for (const char* line : lines) visual_layout_append_line(layout, line, line[0] != '\0');
}
