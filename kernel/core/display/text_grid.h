// Text mode: a grid of the characters that should be on the screen, and a second of those that are.
//
// Presenting writes only the cells in which the two differ, so whoever draws on the screen by another route
// must invalidate the cache.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct TextGrid {
    uint32_t columns;
    uint32_t rows;
    char* cells;  // row after row

    char* row(uint32_t index) const { return cells + size_t{index} * columns; }
};

struct TextModeCache {
    bool valid;
    uint8_t attribute;
    TextGrid grid;
};

extern TextGrid gTextModeDesiredGrid;
extern TextModeCache gTextModeCache;

uint32_t textmode_columns();
uint32_t textmode_rows();

// A grid that changes its size comes back blank. On failure it is left as it was.
bool textmode_grid_resize(TextGrid* grid, uint32_t columns, uint32_t rows);
void textmode_grid_clear(TextGrid* grid);

bool textmode_prepare_grids(uint32_t columns, uint32_t rows);

// Writes into the desired grid, without wrapping.
void textmode_grid_write_n(uint32_t row, uint32_t column, const char* text, size_t length);

void textmode_present_grid(uint8_t attribute);
