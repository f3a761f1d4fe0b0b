// The text screen on the EFI framebuffer, and the choice between that and VGA.
//
// Scrolling redraws most of the text on the screen, so cells are painted two pixels to a store.
#include "kernel/core/platform/text_screen.h"

#include "kernel/core/platform/font5x7.h"
#include "kernel/core/platform/platform.h"
#include "kernel/core/platform/vga_text.h"
#include "runtime/base/memory.h"
#include "runtime/ek/utility.h"

namespace {

// Draws character cells into the firmware's framebuffer when there is one, and passes the same
// calls to the VGA functions when there is none. Each public function asks
// platform_efi_framebuffer afresh, so the choice follows the current record. A CellPainter works
// out the colours of one attribute once and then paints any number of cells from gEfiTextFont.
// That array is blank until a font is loaded or platform_efi_init_fallback_font has run, and text
// painted before then shows only its background.
constexpr uint32_t kBytesPerPixel = 4;

constexpr uint32_t kTextPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// One byte per pixel row, with bit 7 as the leftmost pixel.
uint8_t gEfiTextFont[kFontGlyphCount][kCellHeight];
bool gEfiTextFontReady;

uint32_t place_channel(uint32_t value, uint32_t size, uint32_t position) {
    // Shifting a 32-bit value by 32 or more is undefined, so a channel outside the pixel adds
    // nothing.
    if (position >= 32) return 0;
    return (value & 0xFF & ((1u << ek::min(size, 8u)) - 1)) << position;
}

uint32_t platform_efi_pixel(const PlatformFramebuffer& screen, uint8_t palette_index) {
    const uint32_t colour = kTextPalette[palette_index];
    return place_channel(colour >> 16, screen.red_size, screen.red_position) |
           place_channel(colour >> 8, screen.green_size, screen.green_position) |
           place_channel(colour, screen.blue_size, screen.blue_position);
}

// Paints cells in the colours of one attribute.
class CellPainter {
public:
    CellPainter(const PlatformFramebuffer& screen, uint8_t attribute)
        : screen_(screen), origin_(physical_memory(screen.address)) {
        const uint64_t colours[2] = {platform_efi_pixel(screen, attribute >> 4),
                                     platform_efi_pixel(screen, attribute & 0x0F)};
        // The upper glyph bit is the left pixel, which goes into the low half because the
        // processor stores that half first. For bits = 2 the low half is foreground and the high
        // half background.
        for (int bits = 0; bits < 4; ++bits) pairs_[bits] = colours[bits >> 1] | colours[bits & 1] << 32;
    }

    void clear_screen() const {
        const uint64_t background = pairs_[0];
        const uint32_t width = screen_.width;
        for (uint32_t y = 0; y < screen_.height; ++y) {
            uint8_t* line = pixel_at(0, y);
            for (uint32_t pair = 0; pair < width / 2; ++pair) store_pair(line, pair, background);
            // Covers the column that pairs miss when the width is odd: at 1025 pixels, 512 pairs
            // end at column 1023. With an even width it repeats a pixel already set.
            store_pixel(line, width - 1, static_cast<uint32_t>(background));
        }
    }

    void paint(uint32_t row, uint32_t column, char character) const {
        const uint64_t x = uint64_t{column} * kCellWidth;
        const uint64_t y = uint64_t{row} * kCellHeight;
        // The products are 64 bits wide, so a huge row or column cannot wrap back onto the screen.
        // Passing this test also keeps the subtractions below from going negative.
        if (x >= screen_.width || y >= screen_.height) return;
        const uint8_t* glyph = gEfiTextFont[static_cast<uint8_t>(character)];
        const uint32_t width = ek::min<uint32_t>(screen_.width - x, kCellWidth);
        const uint32_t height = ek::min<uint32_t>(screen_.height - y, kCellHeight);
        const uint32_t pitch = screen_.pitch;
        uint8_t* line = pixel_at(x, y);
        for (uint32_t i = 0; i < height; ++i, line += pitch) paint_line(line, glyph[i], width);
    }

private:
    static void store_pair(uint8_t* line, uint32_t index, uint64_t pair) {
        // memcpy allows a store at any alignment, since a line starts wherever address and pitch
        // put it.
        __builtin_memcpy(line + index * sizeof pair, &pair, sizeof pair);
    }

    static void store_pixel(uint8_t* line, uint32_t index, uint32_t pixel) {
        __builtin_memcpy(line + index * sizeof pixel, &pixel, sizeof pixel);
    }

    uint8_t* pixel_at(uint32_t x, uint32_t y) const {
        return origin_ + size_t{y} * screen_.pitch + size_t{x} * kBytesPerPixel;
    }

    void paint_line(uint8_t* line, uint8_t bits, uint32_t width) const {
        if (width == kCellWidth) {
            // Takes two bits at a time from the left: 0x6C, or 01101100, selects pairs 1, 2, 3 and
            // 0.
            for (uint32_t pair = 0; pair < 4; ++pair)
                store_pair(line, pair, pairs_[bits >> (6 - 2 * pair) & 3]);
            return;
        }
        // A cell cut off by the right edge is painted pixel by pixel, so nothing spills past the
        // line. The high halves of pairs 0 and 1 are plain background and foreground.
        for (uint32_t x = 0; x < width; ++x) store_pixel(line, x, pairs_[bits >> (7 - x) & 1] >> 32);
    }

    // Held by reference, so a painter must not outlive the record it was made from.
    const PlatformFramebuffer& screen_;
    uint8_t* origin_;
    uint64_t pairs_[4];  // two neighbouring pixels, by their two glyph bits
};

// Five pixels become six columns, each pixel two wide, behind an empty first column.
uint8_t widen_glyph_row(uint8_t bits) {
    // Source bit n lights bits n + 1 and n + 2, so neighbours overlap: 10001 becomes 01100110.
    return bits << 2 | bits << 1;
}

void replace_efi_font(const uint8_t* data, size_t bytes_per_glyph) {
    for (uint32_t code = 0; code < kFontGlyphCount; ++code) {
        // Takes the first kCellHeight rows of each glyph and skips the rest of its stride. memmove
        // also copes with `data` being this very array, which ek_platform_get_rom_font_8x16 hands
        // out.
        memmove(gEfiTextFont[code], data + code * bytes_per_glyph, kCellHeight);
    }
    gEfiTextFontReady = true;
}

}  // namespace

uint32_t ek_platform_text_columns() {
    const PlatformFramebuffer* screen = platform_efi_framebuffer();
    // At least one column, even on a screen narrower than a cell; paint clips what does not fit.
    return screen ? ek::max(screen->width / kCellWidth, 1u) : kVgaColumns;
}

uint32_t ek_platform_text_rows() {
    const PlatformFramebuffer* screen = platform_efi_framebuffer();
    return screen ? ek::max(screen->height / kCellHeight, 1u) : kVgaRows;
}

void ek_platform_text_clear(uint8_t attribute) {
    if (const PlatformFramebuffer* screen = platform_efi_framebuffer()) {
        CellPainter(*screen, attribute).clear_screen();
        return;
    }
    for (uint32_t row = 0; row < kVgaRows; ++row) {
        for (uint32_t column = 0; column < kVgaColumns; ++column) vga_write_cell(row, column, ' ', attribute);
    }
}

void ek_platform_text_write_at(uint32_t row, uint32_t column, const char* text, size_t length,
                               uint8_t attribute) {
    const uint32_t columns = ek_platform_text_columns();
    if (!text || column >= columns || row >= ek_platform_text_rows()) return;
    // Text beyond the last column is cut off, not continued on the next row.
    const uint32_t count = ek::min<size_t>(length, columns - column);
    if (const PlatformFramebuffer* screen = platform_efi_framebuffer()) {
        const CellPainter painter(*screen, attribute);
        for (uint32_t i = 0; i < count; ++i) painter.paint(row, column + i, text[i]);
    } else {
        for (uint32_t i = 0; i < count; ++i) vga_write_cell(row, column + i, text[i], attribute);
    }
}

void platform_efi_draw_text_cell(uint32_t row, uint32_t column, char character, uint8_t attribute) {
    if (const PlatformFramebuffer* screen = platform_efi_framebuffer()) {
        CellPainter(*screen, attribute).paint(row, column, character);
    }
}

void ek_platform_text_enable_cursor(bool on) {
    if (!platform_efi_framebuffer()) vga_enable_cursor(on);
}

void ek_platform_text_set_cursor(uint32_t row, uint32_t column) {
    if (platform_efi_framebuffer()) return;
    vga_set_cursor(ek::min(row, kVgaRows - 1), ek::min(column, kVgaColumns - 1));
}

bool ek_platform_text_load_font_plane(const uint8_t* data, size_t size) {
    if (!data || size == 0) return false;
    const bool whole_font = size >= sizeof gEfiTextFont;
    // The font is kept even without a usable framebuffer, because ek_platform_get_rom_font_8x16
    // needs only an active EFI context.
    if (platform_efi_active() && whole_font) {
        replace_efi_font(data, size >= kFontPlaneSize ? kFontPlaneGlyphRows : kCellHeight);
    }
    if (platform_efi_framebuffer()) return whole_font;
    vga_load_font_plane(data, size);
    return true;
}

void platform_efi_init_fallback_font() {
    // A font that was loaded earlier is left alone.
    if (gEfiTextFontReady) return;
    for (int glyph = 0; glyph < kFont5x7GlyphCount; ++glyph) {
        uint8_t* rows = gEfiTextFont[kFont5x7FirstCode + glyph];
        for (int y = 0; y < kFont5x7Height; ++y) {
            // Doubles each row: y = 0 fills rows 1 and 2, y = 6 fills rows 13 and 14, and row 0
            // stays empty as a gap.
            rows[1 + 2 * y] = rows[2 + 2 * y] = widen_glyph_row(kPlatformFont5x7.glyphs[glyph][y]);
        }
    }
    gEfiTextFontReady = true;
}

bool ek_platform_get_rom_font_8x16(PlatformRomFont* out) {
    if (!out || !platform_efi_active()) return false;
    // Guarantees some font before the address goes out. The caller gets the live array, so a later
    // load shows through the same pointer.
    platform_efi_init_fallback_font();
    *out = {reinterpret_cast<const uint8_t*>(gEfiTextFont), kCellHeight};
    return true;
}
