// win_double_frame: a double-line frame around the viewport.
#include <cstring>

#include "display/frames.h"
#include "window/border.h"

// Reserves one cell on each side at BP_INIT and draws the frame there on BP_DRAW, in the attribute
// last set; messages it has no case for still answer 1.
std::int16_t win_double_frame(Window *window, std::int16_t message, std::int16_t value, const char *)
{
    WindowBorder *border = window->border;
    switch (message) {
    case BP_INIT: win_border_margins(border, -1, -1, 1, 1); break;
    // Only the low byte is kept: 0x11F stores 0x1F.
    case BP_SET_ATTR: border->attr = static_cast<std::uint8_t>(value & 0xFF); break;
    case BP_DRAW: {
        FrameSet set;
        std::memcpy(set, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA", sizeof set);
        std::int16_t t, l, b, r;
        win_get_frame_rect(window, &t, &l, &b, &r);
        scr_frame(set, t, l, b, r, border->attr);
        break;
    }
    default: break;
    }
    return 1;
}
