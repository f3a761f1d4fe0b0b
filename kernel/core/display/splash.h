// The splash: the system's name, its memory figures and its credits, shown above the log.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct VisualLayout;

inline constexpr size_t kCompactBytesSize = 32;

// "512 B", "3 KB", "64 MB", "1.5 GB", "12 GB"; always rounded down.
void format_compact_bytes(uint64_t bytes, char* out);

// The lines stay valid until the next call.
void splash_append_lines(VisualLayout* layout);
