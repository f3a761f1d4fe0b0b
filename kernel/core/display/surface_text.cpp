// Finding and repainting the part of each row that changed.
#include "kernel/core/display/surface_text.h"

#include "kernel/core/display/canvas.h"
#include "kernel/core/display/glyphs.h"
#include "runtime/base/memory.h"
#include "runtime/ek/utility.h"

namespace {

constexpr int32_t kCursorTop = 13;
constexpr int32_t kCursorHeight = 2;

constinit Page gPresentedPage;
bool gPresentedPageValid;
uint32_t gPresentedColorDepth;

// The smallest range of pixel columns that holds some cells.
struct Damage {
    int32_t left = kSurfaceWidth;
    int32_t right = 0;

    void add_cells(int32_t x, int32_t count) {
        if (count == 0) return;
        left = ek::min(left, x);
        right = ek::max<int32_t>(right, x + count * kCellWidth);
    }
};

Damage find_damage(const PageRow& shown, const PageRow& wanted) {
    Damage damage;
    if (shown.x == wanted.x) {
        const uint32_t common = ek::min(shown.length, wanted.length);
        for (uint32_t i = 0; i < ek::max(shown.length, wanted.length); ++i) {
            if (i >= common || shown.text[i] != wanted.text[i]) damage.add_cells(shown.x + i * kCellWidth, 1);
        }
    } else {
        damage.add_cells(shown.x, shown.length);
        damage.add_cells(wanted.x, wanted.length);
    }
    if (shown.cursor_x != wanted.cursor_x) {
        if (shown.cursor_x != PageRow::kNoCursor) damage.add_cells(shown.cursor_x, 1);
        if (wanted.cursor_x != PageRow::kNoCursor) damage.add_cells(wanted.cursor_x, 1);
    }
    return damage;
}

void erase(const PageStyle& style, Rect area) {
    if (style.backdrop) {
        surface_copy_rect(&gCompositeSurface, *style.backdrop, area);
    } else {
        surface_fill_rect(&gCompositeSurface, area.x, area.y, area.width, area.height, style.background.red,
                          style.background.green, style.background.blue);
    }
}

// Draws at least the cells that touch `area`, which is one row high.
void draw_row(const PageRow& row, Rect area, Rgb colour) {
    const uint32_t first = ek::max(area.x - row.x, 0) / kCellWidth;
    const uint32_t reach = ek::max(area.x + area.width - row.x, 0);
    const uint32_t end = ek::min((reach + kCellWidth - 1) / kCellWidth, row.length);
    if (first < end) {
        draw_text_n(row.x + first * kCellWidth, area.y, row.text + first, end - first, colour.red,
                    colour.green, colour.blue);
    }
    if (row.cursor_x != PageRow::kNoCursor) draw_cursor_bar(row.cursor_x, area.y, colour);
}

Rect row_area(const PageStyle& style, uint32_t row, int32_t left, int32_t right) {
    return {left, style.top + static_cast<int32_t>(row * kCellHeight), right - left, kCellHeight};
}

void repaint_all(const Page& page) {
    erase(page.style, {0, 0, kSurfaceWidth, kSurfaceHeight});
    for (uint32_t row = 0; row < kPageRows; ++row) {
        draw_row(page.rows[row], row_area(page.style, row, 0, kSurfaceWidth), page.style.foreground);
    }
    present_surface();
}

void repaint_changes(const Page& page) {
    for (uint32_t row = 0; row < kPageRows; ++row) {
        const Damage damage = find_damage(gPresentedPage.rows[row], page.rows[row]);
        if (damage.left >= damage.right) continue;
        const Rect area = row_area(page.style, row, damage.left, damage.right);
        erase(page.style, area);
        draw_row(page.rows[row], area, page.style.foreground);
        present_surface_rect(area);
    }
}

}  // namespace

void PageRow::set_text(int32_t left, const char* characters, size_t count) {
    x = left;
    length = ek::min(count, sizeof text);
    memcpy(text, characters, length);
}

void present_page(const Page& page) {
    const bool comparable = gPresentedPageValid && gPresentedPage.style == page.style &&
                            gPresentedColorDepth == gGraphicsCanvasColorDepth;
    gPresentedPageValid = true;  // first, because drawing may load a font and so make us forget again
    gPresentedColorDepth = gGraphicsCanvasColorDepth;
    if (comparable) {
        repaint_changes(page);
    } else {
        repaint_all(page);
    }
    gPresentedPage = page;
}

void forget_presented_page() {
    gPresentedPageValid = false;
}

void draw_cursor_bar(int32_t x, int32_t y, Rgb colour) {
    surface_fill_rect(&gCompositeSurface, x, y + kCursorTop, kCellWidth, kCursorHeight, colour.red,
                      colour.green, colour.blue);
}
