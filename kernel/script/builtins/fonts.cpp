// Builtins for how text looks: the bitmap font, the chart of its glyphs, and rune display.
#include "kernel/core/display/console_log.h"
#include "kernel/core/display/glyphs.h"
#include "kernel/core/display/runes.h"
#include "kernel/core/display/screen.h"
#include "kernel/media/bitmap_font_asset.h"
#include "kernel/script/builtins/families.h"
#include "kernel/script/table.h"
#include "kernel/script/text.h"
#include "kernel/storage/filesystem.h"

namespace {

constexpr uint32_t kByteValues = 256;
constexpr uint32_t kChartColumns = 16;

bool bitmap_font_make_status(EsCall& call) {
    EsValue& status = call.result;
    const bool is_built = es_make_table(status) &&
                          es_table_set_bool_field(status, "loaded", gBitmapFont.loaded) &&
                          es_table_set_string_field(status, "path", gBitmapFont.path) &&
                          es_table_set_string_field(status, "defaultPath", kDefaultBitmapFontPath) &&
                          es_table_set_uint32_field(status, "firstCode", gBitmapFont.firstCode) &&
                          es_table_set_uint32_field(status, "glyphCount", gBitmapFont.glyphCount) &&
                          es_table_set_uint32_field(status, "glyphWidth", gBitmapFont.glyphWidth) &&
                          es_table_set_uint32_field(status, "glyphHeight", gBitmapFont.glyphHeight) &&
                          es_table_set_uint32_field(status, "rowStride", gBitmapFont.rowStride);
    return is_built || call.out_of_memory("building font status");
}

bool load_font_file(const EsCall& call) {
    if (call.args[0].text().empty()) return call.fail("font path is empty");
    PathBuffer path;
    if (!normalize_path(call.args[0].c_str(), path)) return call.fail("font file not found");
    if (path[0] == '\0') return call.fail("font path is invalid");

    const uint8_t* data;
    uint64_t size;
    if (!fs_read_file(path, &data, &size) || size == 0) return call.fail("font file not found");
    char error[kBitmapFontErrorSize];
    return bitmap_font_load_asset_bytes(data, static_cast<size_t>(size), path, error) ||
           call.fail("%s", error);
}

bool install_raw_font(const EsCall& call) {
    uint32_t width, height, first_code = 0;
    if (!es_expect_uint32_arg(call, 1, width) || !es_expect_uint32_arg(call, 2, height)) return false;
    if (!es_optional_uint32_arg(call, 3, first_code)) return false;
    if (width > UINT8_MAX || height > UINT8_MAX || first_code > UINT8_MAX)
        return call.fail("font raw geometry must fit in a byte");

    const ek::string_view data = call.args[0].text();
    const uint32_t stride = (width + 7) / 8;
    const uint32_t glyph_size = stride * height;
    if (data.empty()) return call.fail("font data is empty");
    if (glyph_size == 0 || data.size() % glyph_size != 0)
        return call.fail("raw font bytes do not align to glyph geometry");
    if (data.size() / glyph_size > kByteValues) return call.fail("raw font glyph count is invalid");

    char error[kBitmapFontErrorSize];
    return bitmap_font_set_data(reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                                static_cast<uint8_t>(width), static_cast<uint8_t>(height),
                                static_cast<uint8_t>(stride), static_cast<uint8_t>(first_code),
                                static_cast<uint16_t>(data.size() / glyph_size), "", error) ||
           call.fail("%s", error);
}

bool change_font(const EsCall& call) {
    if (call.argc() == 1 && call.has_string(0)) return load_font_file(call);
    if ((call.argc() == 3 || call.argc() == 4) && call.args[0].is_raw()) return install_raw_font(call);

    uint32_t number;
    if (call.argc() != 1 || !es_try_parse_uint32_value(call.args[0], number)) {
        return call.fail("font expects (), 0, \"path\", or raw,width,height[,firstCode]");
    }
    if (number != 0) return call.fail("font(0) clears the active bitmap font");
    bitmap_font_unload();
    gBitmapFont.autoloadAttempted = true;  // or the default font would come straight back
    return true;
}

}  // namespace

bool es_builtin_font(EsCall& call) {
    if (call.argc() != 0) {
        if (!change_font(call)) return false;
        textmode_sync_font();
    }
    return bitmap_font_make_status(call);
}

bool es_builtin_charset(EsCall& call) {
    uint32_t chart[] = {0, kByteValues, kChartColumns};
    if (call.argc() != 0 && call.argc() != 3) return call.fail("charset expects (), or start,count,columns");
    if (call.argc() == 3 && !es_expect_uint32_args(call, 0, chart)) return false;
    const auto [start, count, columns] = chart;
    if (start >= kByteValues || count > kByteValues - start)
        return call.fail("charset range must stay within byte values");
    if (columns < 1 || columns > kByteValues) return call.fail("charset columns must be between 1 and 256");

    char bytes[kByteValues];
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(start + i);
    for (uint32_t first = 0; first < count; first += columns) {
        console_push_line_internal(bytes + first, ek::min(columns, count - first), /*mirror_to_serial=*/false,
                                   /*translate=*/false);
    }
    render_ui();
    return call.give(es_make_count(count));
}

bool es_builtin_mode(EsCall& call) {
    if (call.argc() != 0) {
        const char* name;
        if (!es_require_argc(call, 1) || !es_expect_string_arg(call, 0, name)) return false;
        const bool wants_runes = es_token_equals(name, "runes");
        if (!wants_runes && !es_token_equals(name, "latin"))
            return call.fail("mode expects \"latin\" or \"runes\"");
        gTextDisplayMode = wants_runes ? kTextDisplayRunes : kTextDisplayLatin;
    }
    return call.give_string(gTextDisplayMode == kTextDisplayLatin ? "latin" : "runes");
}

bool es_builtin_runes(EsCall& call) {
    EsStringBuilder latin;
    latin.append_joined(call.args);
    if (latin.failed()) return call.out_of_memory("building rune text");

    char* runes;
    size_t length;
    if (!text_translate_for_output_n(latin.c_str(), latin.view().size(), &runes, &length)) {
        return call.out_of_memory("translating rune text");
    }
    const bool is_copied = es_make_string(call.result, {runes, length});
    free(runes);
    return is_copied || call.out_of_memory("returning rune text");
}
