// win_status_line: no frame; a status text on the bottom screen row, up to
// the second-last column. The private data is the procedure's copy of the text.
#include <cstring>

#include "display/driver.h"
#include "display/screen.h"
#include "support/mem.h"
#include "window/border.h"

namespace {

// Keeps a private copy of the status text in border->data, so that BP_DRAW can write it again
// after the caller's string is gone. BP_SET_STATUS replaces the copy and writes it at once;
// BP_DESTROY frees it.
void write_status(const WindowBorder *border, const char *text)
{
    scr_write_text(static_cast<std::int16_t>(drv_rows() - 1), 0, text, border->attr,
                   static_cast<std::int16_t>(drv_columns() - 1), '\0');
}

}  // namespace

std::int16_t win_status_line(Window *window, std::int16_t message, std::int16_t value, const char *text)
{
    WindowBorder *border = window->border;
    switch (message) {
    case BP_INIT:
        border->data = nullptr;
        // The text lies on a fixed screen row, not around the viewport, so no margin is needed.
        win_border_margins(border, 0, 0, 0, 0);
        break;
    case BP_DESTROY:
        mem_free(border->data);
        border->data = nullptr;
        break;
    case BP_DRAW:
        if (border->data)
            write_status(border, static_cast<const char *>(border->data));
        break;
    case BP_SET_ATTR: border->attr = static_cast<std::uint8_t>(value & 0xFF); break;
    case BP_SET_STATUS: {
        // The old copy goes before text is read, so text must not point into it.
        mem_free(border->data);
        border->data = nullptr;
        if (!text) {
            write_status(border, "");
            break;
        }
        std::size_t length = std::strlen(text);
        char *copy = static_cast<char *>(mem_alloc(length + 2));
        // On failure data is already null, so a later BP_DRAW writes nothing.
        if (!copy)
            return 0;
        std::memcpy(copy, text, length + 1);
        border->data = copy;
        write_status(border, copy);
        break;
    }
    default: break;
    }
    return 1;
}
