// Frames and lines from character sets, and the stack of saved screen rectangles.
#pragma once
#include <cstdint>

#include "display/driver.h"
#include "support/ptr_table.h"

// Nine writable bytes: eight frame characters clockwise from the top-left
// corner, then the terminator position that scr_frame uses while drawing.
using FrameSet = char[9];
// Three characters of a straight line: start, every middle cell, end.
using LineSet = const char *;

// One saved rectangle: header of five words, then height x width cells.
struct SavedRect {
    std::int16_t height;
    std::int16_t width;
    std::int16_t cursor_row;
    std::int16_t cursor_col;
    std::int16_t cursor_shape;
    Cell cells[1];  // height x width cells, row by row (the block is allocated to size)
};

extern PtrTable *saved_stack;
extern int saved_depth;

void scr_line(const char *set, std::int16_t row1, std::int16_t col1, std::int16_t row2, std::int16_t col2,
              Attribute attr);
void scr_frame(char *set, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, Attribute attr);
int scr_save_rect(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right);
void scr_restore_rect(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right);
void scr_swap_saved();
int scr_dup_saved();
void scr_drop_saved();
void scr_drop_all_saved();
