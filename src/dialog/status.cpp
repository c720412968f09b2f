// The status pop-up and the one that is currently up.
#include "dialog/status.h"

#include <cstring>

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

    // A text ending in a line feed has an empty last row; a longer text is
    // cut to the rows the pop-up shows.
    std::size_t n = std::strlen(text);
    std::int16_t rows = dlg_text_rows(height);
    Image *image = dlg_text_image(text, width, attr, static_cast<std::int16_t>(n > 0 && text[n - 1] == '\n' ? rows - 1 : rows));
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
