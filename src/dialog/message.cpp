// The message box.
#include "dialog/message.h"

#include <cerrno>

#include "dialog/no_memory.h"
#include "dialog/place.h"
#include "display/driver.h"
#include "image/markup.h"
#include "platform/pc/keys.h"

void dlg_message(const char *text, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                 std::uint8_t attr, BorderProc proc)
{
    // "Press ESC" takes the last row the box shows (a text ending in a line
    // feed puts an empty row before it); a longer text is cut to leave it.
    std::int16_t lines = static_cast<std::int16_t>(dlg_text_lines(text, height) - 1);
    Image *image = dlg_text_image(text, width, attr, lines);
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
    while (drv_read_key() != KEY_ESC) {}
    win_restore_under(w);
    img_destroy(image);
    win_close(w);
}
