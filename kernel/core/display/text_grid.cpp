// The two text grids and the comparison that finds what to repaint.
#include "kernel/core/display/text_grid.h"

#include "kernel/core/platform/text_screen.h"
#include "runtime/base/memory.h"
#include "runtime/ek/utility.h"

TextGrid gTextModeDesiredGrid;
TextModeCache gTextModeCache;

namespace {

bool has_size(const TextGrid& grid, uint32_t columns, uint32_t rows) {
    return grid.cells && grid.columns == columns && grid.rows == rows;
}

bool textmode_cache_resize(uint32_t columns, uint32_t rows) {
    if (has_size(gTextModeCache.grid, columns, rows)) return true;
    gTextModeCache.valid = false;
    return textmode_grid_resize(&gTextModeCache.grid, columns, rows);
}

// The first column from `column` on at which the rows differ, or `columns`. Most of the screen stays as it
// is, so this compares a word at a time.
uint32_t next_difference(const char* wanted, const char* shown, uint32_t column, uint32_t columns) {
    constexpr uint32_t kWord = sizeof(uint64_t);
    while (column + kWord <= columns && __builtin_memcmp(wanted + column, shown + column, kWord) == 0) {
        column += kWord;
    }
    while (column < columns && wanted[column] == shown[column]) ++column;
    return column;
}

void present_row(uint32_t row, uint8_t attribute) {
    const char* wanted = gTextModeDesiredGrid.row(row);
    char* shown = gTextModeCache.grid.row(row);
    const uint32_t columns = gTextModeDesiredGrid.columns;
    for (uint32_t end = 0;;) {
        const uint32_t start = next_difference(wanted, shown, end, columns);
        if (start == columns) return;
        for (end = start; end < columns && wanted[end] != shown[end]; ++end) shown[end] = wanted[end];
        ek_platform_text_write_at(row, start, wanted + start, end - start, attribute);
    }
}

}  // namespace

uint32_t textmode_columns() {
    return ek_platform_text_columns();
}

uint32_t textmode_rows() {
    return ek_platform_text_rows();
}

bool textmode_grid_resize(TextGrid* grid, uint32_t columns, uint32_t rows) {
    if (!grid || columns == 0 || rows == 0 || rows > SIZE_MAX / columns) return false;
    if (has_size(*grid, columns, rows)) return true;
    char* cells = static_cast<char*>(malloc(size_t{columns} * rows));
    if (!cells) return false;
    free(grid->cells);
    *grid = {columns, rows, cells};
    textmode_grid_clear(grid);
    return true;
}

void textmode_grid_clear(TextGrid* grid) {
    if (grid->cells) memset(grid->cells, ' ', size_t{grid->columns} * grid->rows);
}

bool textmode_prepare_grids(uint32_t columns, uint32_t rows) {
    return textmode_grid_resize(&gTextModeDesiredGrid, columns, rows) && textmode_cache_resize(columns, rows);
}

void textmode_grid_write_n(uint32_t row, uint32_t column, const char* text, size_t length) {
    const TextGrid& grid = gTextModeDesiredGrid;
    if (!text || row >= grid.rows || column >= grid.columns) return;
    memcpy(grid.row(row) + column, text, ek::min<size_t>(length, grid.columns - column));
}

void textmode_present_grid(uint8_t attribute) {
    const TextGrid& desired = gTextModeDesiredGrid;
    if (!desired.cells || !textmode_cache_resize(desired.columns, desired.rows)) return;
    if (!gTextModeCache.valid || gTextModeCache.attribute != attribute) {
        ek_platform_text_clear(attribute);
        textmode_grid_clear(&gTextModeCache.grid);
        gTextModeCache.attribute = attribute;
        gTextModeCache.valid = true;
    }
    for (uint32_t row = 0; row < desired.rows; ++row) present_row(row, attribute);
}
