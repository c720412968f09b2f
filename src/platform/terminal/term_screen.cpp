// Layout of the emulated screen in the terminal and the cursor shape mapping.
#include "platform/terminal/term_screen.h"

#include <algorithm>
#include <cstdio>

TermLayout term_screen_layout(int term_rows, int term_columns, int pc_rows, int pc_columns)
{
    TermLayout l;
    l.rows = std::max(0, std::min(term_rows, pc_rows));
    l.columns = std::max(0, std::min(term_columns, pc_columns));
    l.top = std::max(0, (term_rows - pc_rows) / 2);
    l.left = std::max(0, (term_columns - pc_columns) / 2);
    return l;
}

bool term_screen_notice(int term_rows, int term_columns, int pc_rows, int pc_columns, char *out, std::size_t size)
{
    int rows_needed = pc_rows > 1 ? pc_rows - 1 : pc_rows;
    if (term_rows >= rows_needed && term_columns >= pc_columns)
        return false;
    std::snprintf(out, size, "BRAXOL needs %dx%d; this terminal is %dx%d", pc_columns, rows_needed, term_columns,
                  term_rows);
    return true;
}

TermCursor term_screen_cursor(const PcVideoState *video, const TermLayout *layout)
{
    if (video->segment == 0 || video->cursor_row >= layout->rows || video->cursor_col >= layout->columns)
        return TermCursor::HIDDEN;
    int start = video->cursor_start;
    int end = video->cursor_end;
    int height = video->char_height > 0 ? video->char_height : 8;
    if ((start & 0x20) || start > end || start >= height)
        return TermCursor::HIDDEN;
    if (start == 0)
        return TermCursor::BLOCK;
    if (end < height - 1)
        return TermCursor::MIDDLE;
    // Of the shapes that reach the bottom line, the insert cursor covers
    // about half the cell, the normal one two lines of eight.
    if ((height - start) * 8 >= height * 3)
        return TermCursor::LOWER_HALF;
    return TermCursor::UNDERLINE;
}

int term_screen_cursor_style(TermCursor shape)
{
    // Blinking shapes, as the PC's cursor blinks; the bar stands for the
    // half-cell insert cursor, which terminals cannot draw.
    switch (shape) {
    case TermCursor::BLOCK: return 1;
    case TermCursor::LOWER_HALF:
    case TermCursor::MIDDLE: return 5;
    case TermCursor::UNDERLINE: return 3;
    case TermCursor::HIDDEN: break;
    }
    return 0;
}
