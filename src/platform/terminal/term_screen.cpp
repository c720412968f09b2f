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

namespace {

// The notice's forms, longest first, each a word or two shorter than the one
// before: the words before the size needed (null: that size left out) and
// before the terminal's size, which every form names.
struct NoticeForm {
    const char *before_needed;
    const char *before_have;
};
constexpr NoticeForm NOTICE_FORMS[] = {
    {"BRAXOL needs ", "; this terminal is "},
    {"BRAXOL needs ", "; this is "},
    {"needs ", "; this is "},
    {"needs ", ", have "},
    {"needs ", "; "},
    {nullptr, "too small: "},
    {nullptr, ""},
};

}  // namespace

bool term_screen_notice(int term_rows, int term_columns, int pc_rows, int pc_columns, char *out, std::size_t size)
{
    int rows_needed = pc_rows > 1 ? pc_rows - 1 : pc_rows;
    if (term_rows >= rows_needed && term_columns >= pc_columns)
        return false;
    char needed[32];
    char have[32];
    std::snprintf(needed, sizeof needed, "%dx%d", pc_columns, rows_needed);
    std::snprintf(have, sizeof have, "%dx%d", term_columns, term_rows);
    // The longest form that fits the terminal's width and out; where none
    // does, the shortest, which the terminal's edge cuts.
    for (const NoticeForm &form : NOTICE_FORMS) {
        bool with_needed = form.before_needed != nullptr;
        int length = std::snprintf(out, size, "%s%s%s%s", with_needed ? form.before_needed : "",
                                   with_needed ? needed : "", form.before_have, have);
        if (length >= 0 && length <= term_columns && static_cast<std::size_t>(length) < size)
            break;
    }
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
