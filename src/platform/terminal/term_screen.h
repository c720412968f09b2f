// Where the emulated screen sits in the terminal and how its cursor is shown.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/pc/pc.h"

// The part of the emulated screen that the terminal shows: rows x columns
// cells from the top-left of the emulated screen, drawn at (top, left).
struct TermLayout {
    int top;
    int left;
    int rows;
    int columns;
};

// Centred in a larger terminal; cut at the right and bottom in a smaller one.
TermLayout term_screen_layout(int term_rows, int term_columns, int pc_rows, int pc_columns);

// Whether a terminal of term_rows x term_columns is too small to show every
// item of a pc_rows x pc_columns screen: it needs the whole width and every
// row but the last, which BRAXOL's screens leave free (80x24 for 80x25).
// When it is, out gets the one-line notice that says so: the longest of its
// forms that fits in term_columns (and in size), shortened by words, each
// naming the terminal's whole size ("needs 80x24, have 40x12").
bool term_screen_notice(int term_rows, int term_columns, int pc_rows, int pc_columns, char *out, std::size_t size);

enum class TermCursor : std::uint8_t { HIDDEN, UNDERLINE, LOWER_HALF, BLOCK, MIDDLE };

// The emulated cursor's shape from its scan lines, HIDDEN when it is switched
// off or stands outside the part of the screen that layout shows.
TermCursor term_screen_cursor(const PcVideoState *video, const TermLayout *layout);
// The DECSCUSR parameter (terminfo Ss) that shows shape; 0 for HIDDEN.
int term_screen_cursor_style(TermCursor shape);
