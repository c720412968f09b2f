// The message box.
#include "dialog/message.h"

#include "dialog/place.h"
#include "display/driver.h"
#include "image/markup.h"
#include "platform/pc/keys.h"

void dlg_message(const char *text, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                 std::uint8_t attr, BorderProc proc)
{
    Image *image = dlg_text_image(text, width, attr);
    if (!image)
        return;
    int press_col = image->cols / 2 - 5;
    img_printf(image, "\n@p[%d]Press ESC", press_col > 0 ? press_col : 0);
    img_finish(image);

    Window *w = dlg_show_popup(image, row, col, height, width, attr, proc);
    if (!w) {
        img_destroy(image);
        return;
    }
    while (drv_read_key() != KEY_ESC) {
    }
    win_restore_under(w);
    img_destroy(image);
    win_close(w);
}
