// win_exploding_frame: a shadow frame that grows from the centre in four
// steps, two hundredths of a second apart, each time the window is shown.
#include <cstring>

#include "display/driver.h"
#include "display/frames.h"
#include "window/border.h"

namespace {

void clear_and_frame(std::int16_t t, std::int16_t l, std::int16_t b, std::int16_t r, Attribute attr)
{
    FrameSet set;
    std::memcpy(set, "\xDA\xC4\xB7\xBA\xBC\xCD\xD4\xB3", sizeof set);
    drv_scroll(t, l, b, r, 0, attr);
    scr_frame(set, t, l, b, r, attr);
}

}  // namespace

std::int16_t win_exploding_frame(Window *window, std::int16_t message, std::int16_t value, const char *text)
{
    // Margins and attribute are those of the double frame; only drawing differs.
    if (message != BP_DRAW)
        return win_double_frame(window, message, value, text);
    WindowBorder *border = window->border;
    std::int16_t t, l, b, r;
    win_get_frame_rect(window, &t, &l, &b, &r);
    int h = b - t;
    int w = r - l;
    for (int i = 3; i <= 6; ++i) {
        clear_and_frame(static_cast<std::int16_t>(t + h / i), static_cast<std::int16_t>(l + w / i),
                        static_cast<std::int16_t>(b - h / i), static_cast<std::int16_t>(r - w / i), border->attr);
        drv_delay(2);
    }
    clear_and_frame(t, l, b, r, border->attr);
    return 1;
}
