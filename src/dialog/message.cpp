// The message box.
#include "dialog/message.h"

#include <cerrno>
#include <cstring>

#include "dialog/no_memory.h"
#include "dialog/place.h"
#include "display/driver.h"
#include "image/markup.h"
#include "platform/pc/keys.h"

namespace {

bool ends_in_line_feed(const char *text)
{
    std::size_t n = text ? std::strlen(text) : 0;
    return n > 0 && text[n - 1] == '\n';
}

}  // namespace

void dlg_message(const char *text, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                 std::uint8_t attr, BorderProc proc)
{
    // "Press ESC" takes the last row the box shows (a text ending in a line
    // feed puts an empty row before it); a longer text is cut to leave it.
    std::int16_t rows = dlg_text_rows(height);
    Image *image = dlg_text_image(text, width, attr, static_cast<std::int16_t>(rows - (ends_in_line_feed(text) ? 2 : 1)));
    if (!image) {
        dlg_no_memory();
        return;
    }
    int press_col = image->cols / 2 - 5;
    img_printf(image, "\n@p[%d]Press ESC", press_col > 0 ? press_col : 0);
    img_finish(image);

    Window *w = errno == ENOMEM ? nullptr : dlg_show_popup(image, row, col, height, width, attr, proc);
    if (!w) {
        img_destroy(image);
        dlg_no_memory();
        return;
    }
    while (drv_read_key() != KEY_ESC) {
    }
    win_restore_under(w);
    img_destroy(image);
    win_close(w);
}
