// The status pop-up and the one that is currently up.
#include "dialog/status.h"

#include "dialog/no_memory.h"
#include "dialog/place.h"
#include "image/image.h"
#include "window/window.h"

namespace {

Window *status_window = nullptr;

}  // namespace

void dlg_status(const char *text, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                std::uint8_t attr, BorderProc proc)
{
    if (status_window) {
        Image *old = status_window->image;
        win_restore_under(status_window);
        img_destroy(old);
        win_close(status_window);
        status_window = nullptr;
    }
    if (!text)
        return;

    // A longer text is cut to the lines the pop-up shows.
    Image *image = dlg_text_image(text, width, attr, dlg_text_lines(text, height));
    if (!image) {
        dlg_no_memory();
        return;
    }
    img_finish(image);
    status_window = dlg_show_popup(image, row, col, height, width, attr, proc);
    if (!status_window) {
        img_destroy(image);
        dlg_no_memory();
    }
}
