// Where the emulated screen sits in the terminal and how its cursor is shown.
#pragma once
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

enum class TermCursor : std::uint8_t { HIDDEN, UNDERLINE, LOWER_HALF, BLOCK, MIDDLE };

// The emulated cursor's shape from its scan lines, HIDDEN when it is switched
// off or stands outside the part of the screen that layout shows.
TermCursor term_screen_cursor(const PcVideoState *video, const TermLayout *layout);
// The DECSCUSR parameter (terminfo Ss) that shows shape; 0 for HIDDEN.
int term_screen_cursor_style(TermCursor shape);
