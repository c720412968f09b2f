// Attaching, detaching and messaging a window's border procedure, and the
// multi-line text writer the frames use for titles. The border is the second
// part of the window object of window.cpp: it moves the viewport clear of the
// screen edge and updates the edit cursor through the window's own calls.
#include "window/border.h"

#include "display/fatal.h"
#include "display/screen.h"
#include "support/mem.h"
#include "window/window.h"

// Gives a window at most one border record and passes messages to its procedure. The record is
// allocated, filled with defaults and linked to the window before BP_INIT runs, and
// win_detach_border unlinks it only after BP_DESTROY, so a procedure can reach its state through
// window->border in both. The margins chosen during BP_INIT then decide whether the viewport has
// to shift.
WindowBorder *win_set_border(Window *window, BorderProc proc)
{
    win_require(window, 134);
    // win_attach_border returns on a null proc before its own detach, so the old border must go
    // here for null to mean no border.
    if (window->border)
        win_detach_border(window);
    WindowBorder *border = win_attach_border(window, proc);
    if (!border)
        return nullptr;
    // Both edges move by the whole margin, which keeps the width: left 0, right 9 and margin -1
    // become 1 and 10.
    if (window->left + border->left_margin < 0) {
        window->left = static_cast<std::int16_t>(window->left - border->left_margin);
        window->right = static_cast<std::int16_t>(window->right - border->left_margin);
    }
    if (window->top + border->top_margin < 0) {
        window->top = static_cast<std::int16_t>(window->top - border->top_margin);
        window->bottom = static_cast<std::int16_t>(window->bottom - border->top_margin);
    }
    if (window->field_count > 0)
        win_update_cursor(window);
    return border;
}

WindowBorder *win_attach_border(Window *window, BorderProc proc)
{
    if (!proc)
        return nullptr;
    if (window->border)
        win_detach_border(window);
    WindowBorder *border = static_cast<WindowBorder *>(mem_alloc(sizeof(WindowBorder)));
    if (!border)
        return nullptr;
    border->proc = proc;
    border->left_margin = 0;
    border->top_margin = 0;
    border->right_margin = 0;
    border->bottom_margin = 0;
    border->attr = window->back_attr;
    border->data = nullptr;
    window->border = border;
    // On a refusal the record is freed without BP_DESTROY, so the procedure must already have
    // released whatever it allocated.
    if (proc(window, BP_INIT, 0, nullptr) == 0) {
        mem_free(border);
        window->border = nullptr;
        return nullptr;
    }
    return border;
}

void win_detach_border(Window *window)
{
    if (!window || !window->border)
        fatal_error(200, 0);
    WindowBorder *border = window->border;
    border->proc(window, BP_DESTROY, 0, nullptr);
    mem_free(border);
    window->border = nullptr;
}

std::int16_t win_border_message(Window *window, std::int16_t message, std::int16_t value, const char *text)
{
    win_require(window, 202);
    if (!window->border)
        return -1;
    return window->border->proc(window, message, value, text);
}

// Takes top before left and bottom before right, unlike the order of the fields.
void win_border_margins(WindowBorder *border, std::int16_t top, std::int16_t left, std::int16_t bottom,
                        std::int16_t right)
{
    border->top_margin = top;
    border->left_margin = left;
    border->bottom_margin = bottom;
    border->right_margin = right;
}

void win_write_lines(std::int16_t row, std::int16_t col, const char *text, std::uint8_t attr, std::int16_t width)
{
    if (!text)
        return;
    const char *line = text;
    while (*line) {
        const char *end = line;
        while (*end && *end != '\n')
            ++end;
        // Rows above the screen are skipped but still counted: two lines from row -1 show only the
        // second, on row 0.
        if (row >= 0)
            scr_write_text(row, col, line, attr, width, *end == '\n' ? '\n' : '\0');
        ++row;
        // A newline at the very end of the text adds no further row.
        line = *end == '\n' ? end + 1 : end;
    }
}
