// A page of text rows in graphics mode.
//
// Scaling the whole surface onto the framebuffer is too slow to do for every key, so the page on the screen
// is remembered and only the cells that differ from it are composed and presented.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kernel/core/display/colour.h"
#include "kernel/core/display/surface.h"
#include "kernel/core/platform/text_screen.h"

inline constexpr uint32_t kPageColumns = kSurfaceWidth / kCellWidth;
inline constexpr uint32_t kPageRows = kSurfaceHeight / kCellHeight;

struct PageStyle {
    const Surface* backdrop;  // null: plain `background`
    Rgb background;
    Rgb foreground;
    int32_t top;  // of row 0

    bool operator==(const PageStyle&) const = default;
};

struct PageRow {
    static constexpr int32_t kNoCursor = -1;

    int32_t x = 0;
    int32_t cursor_x = kNoCursor;
    uint32_t length = 0;
    char text[kPageColumns] = {};

    // Keeps as much as the surface can show.
    void set_text(int32_t left, const char* characters, size_t count);
};

struct Page {
    PageStyle style = {};
    PageRow rows[kPageRows] = {};
};

void present_page(const Page& page);

// The next page is drawn in full.
void forget_presented_page();

// Underlines the cell whose top left corner is given.
void draw_cursor_bar(int32_t x, int32_t y, Rgb colour);
