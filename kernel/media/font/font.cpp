// The life of a font handle.
#include "kernel/media/font/font.h"

#include "kernel/media/font/truetype.h"
#include "kernel/media/font/type1.h"

namespace {

// NaN becomes 1 as well.
float usable_size(float pixel_size) {
    return pixel_size > 1 ? pixel_size : 1;
}

ek::unique_ptr<ek::font::FontBackend> make_backend(ek::ByteSpan bytes) {
    using namespace ek::font;
    if (TrueTypeBackend::recognizes(bytes)) return ek::try_make_unique<TrueTypeBackend>();
    if (Type1Backend::recognizes(bytes)) return ek::try_make_unique<Type1Backend>();
    return nullptr;
}

}  // namespace

FontHandle* ek_ttf_font_load_memory(const void* data, size_t size, float pixel_size) {
    if (!data) return nullptr;
    const ek::ByteSpan bytes(static_cast<const uint8_t*>(data), size);
    auto font = ek::try_make_unique<FontHandle>();
    if (!font) return nullptr;
    font->backend = make_backend(bytes);
    font->pixelSize = usable_size(pixel_size);
    // The backend copies what it needs, so the caller may drop the data afterwards. If no backend
    // was made or load refuses the bytes, the handle is not released, and the local owner frees it
    // and its backend on return.
    return font->backend && font->backend->load(bytes) ? font.release() : nullptr;
}

void ek_ttf_font_resize(FontHandle* font, float pixel_size) {
    if (!font) return;
    font->pixelSize = usable_size(pixel_size);
    // The cache is keyed by code point alone, so bitmaps drawn at the old size would otherwise be
    // served at the new one.
    font->glyphCache.clear();
}

void ek_ttf_font_free(FontHandle* font) {
    delete font;
}
