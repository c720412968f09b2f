// win_titled_frame: a shadow frame with optional title rows and a separator
// above the viewport, and a column of scroll arrows left of it.
#include <cstring>

#include "display/frames.h"
#include "display/screen.h"
#include "image/text.h"
#include "support/mem.h"
#include "window/border.h"

namespace {

// Holds the title and arrow state of one frame, allocated at BP_INIT and released at BP_DESTROY.
// Setting a title wraps it to the frame's inner width and enlarges the top margin to fit; the rows
// themselves appear at the next BP_DRAW. A scroll message redraws just the arrows, which a full
// draw also puts on last.
struct TitledData {
    char *title;  // newline-separated title lines, or null
    std::int16_t up_shown;
    std::int16_t down_shown;
};

void show_arrows(Window *window, WindowBorder *border)
{
    TitledData *data = static_cast<TitledData *>(border->data);
    std::int16_t height = static_cast<std::int16_t>(window->bottom - window->top + 1);
    bool up = window->scroll_row != 0;
    // Rows remain below the viewport: with 30 image rows and height 10, scroll_row 19 leaves one
    // and shows the arrow, 20 leaves none.
    bool down = window->image->rows - height - window->scroll_row > 0;
    data->up_shown = up;
    data->down_shown = down;
    std::int16_t col = static_cast<std::int16_t>(window->left - 2);
    // Blanks go first because a viewport one row high has both arrows in the same cell; blanking
    // later could wipe an arrow just drawn. There the down arrow wins.
    if (!up)
        scr_put_cell(window->top, col, ' ', border->attr);
    if (!down)
        scr_put_cell(window->bottom, col, ' ', border->attr);
    if (up)
        scr_put_cell(window->top, col, 0x1E, border->attr);
    if (down)
        scr_put_cell(window->bottom, col, 0x1F, border->attr);
}

void draw(Window *window, WindowBorder *border)
{
    const TitledData *data = static_cast<const TitledData *>(border->data);
    std::int16_t T, L, B, R;
    win_get_frame_rect(window, &T, &L, &B, &R);
    std::int16_t t = window->top, l = window->left, b = window->bottom;
    FrameSet set;
    std::memcpy(set, "\xDA\xC4\xB7\xBA\xBC\xCD\xD4\xB3", sizeof set);
    scr_frame(set, T, L, B, R, border->attr);
    scr_line("\xB3\xB3\xB3", t, static_cast<std::int16_t>(l - 1), b, static_cast<std::int16_t>(l - 1), border->attr);
    scr_line("   ", t, static_cast<std::int16_t>(l - 2), b, static_cast<std::int16_t>(l - 2), border->attr);
    if (data->title) {
        // Drawn after the frame and across its full width, L to R, so its end characters replace
        // the frame's side cells on that row.
        scr_line("\xC3\xC4\xB6", static_cast<std::int16_t>(t - 1), L, static_cast<std::int16_t>(t - 1), R,
                 border->attr);
        win_write_lines(static_cast<std::int16_t>(T + 1), static_cast<std::int16_t>(L + 1), data->title, border->attr,
                        static_cast<std::int16_t>(R - L - 1));
    }
    show_arrows(window, border);
}

std::int16_t set_title(Window *window, WindowBorder *border, const char *text)
{
    TitledData *data = static_cast<TitledData *>(border->data);
    // Frees the old title before text is read, so text must not be that title.
    mem_free(data->title);
    data->title = nullptr;
    // Back to the untitled margins first, so a null text or a failed wrap leaves margins that
    // match the missing title.
    win_border_margins(border, -1, -3, 1, 1);
    if (!text)
        return 1;
    std::int16_t T, L, B, R;
    win_get_frame_rect(window, &T, &L, &B, &R);
    std::int16_t lines = 0;
    char *wrapped = txt_wrap(text, &lines, static_cast<std::int16_t>(R - L - 1));
    if (!wrapped)
        return 0;
    if (lines > 0) {
        data->title = wrapped;
        // Two rows besides the title lines: the frame's top and the separator. Two lines give -4,
        // so with the viewport at row 10 the separator is on row 9.
        win_border_margins(border, static_cast<std::int16_t>(-(lines + 2)), -3, 1, 1);
    } else {
        // No lines means no title is kept, so the buffer has no other owner.
        mem_free(wrapped);
    }
    return 1;
}

}  // namespace

std::int16_t win_titled_frame(Window *window, std::int16_t message, std::int16_t value, const char *text)
{
    WindowBorder *border = window->border;
    switch (message) {
    case BP_INIT:
        // Zeroed memory makes title null, which draw, set_title and BP_DESTROY rely on.
        border->data = mem_calloc(1, sizeof(TitledData));
        // Answering 0 makes win_attach_border drop the border.
        if (!border->data)
            return 0;
        win_border_margins(border, -1, -3, 1, 1);
        break;
    case BP_DESTROY:
        if (TitledData *data = static_cast<TitledData *>(border->data))
            mem_free(data->title);
        mem_free(border->data);
        border->data = nullptr;
        break;
    case BP_DRAW: draw(window, border); break;
    case BP_SCROLLED: show_arrows(window, border); break;
    case BP_SET_ATTR: border->attr = static_cast<std::uint8_t>(value & 0xFF); break;
    case BP_SET_TITLE: return set_title(window, border, text);
    default: break;
    }
    return 1;
}
