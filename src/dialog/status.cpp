// The status pop-up and the one that is currently up.
#include "dialog/status.h"

#include "dialog/no_memory.h"
#include "dialog/place.h"
#include "image/image.h"
#include "window/view.h"
#include "window/window.h"

namespace {

Window *status_window = nullptr;
std::uint8_t status_attr = 0;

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
    status_attr = attr;
    status_window = dlg_show_popup(image, row, col, height, width, attr, proc);
    if (!status_window) {
        img_destroy(image);
        dlg_no_memory();
    }
}

int dlg_status_text(const char *text)
{
    if (!status_window || !text)
        return 0;
    auto rows = static_cast<std::int16_t>(status_window->bottom - status_window->top + 1);
    auto cols = static_cast<std::int16_t>(status_window->right - status_window->left + 1);
    Image *image = dlg_text_image(text, cols, status_attr, rows);
    if (!image)
        return 0;
    img_finish(image);
    Image *old = status_window->image;
    status_window->image = image;
    // The viewport keeps its place and size; the lines below a shorter text
    // are painted blank.
    win_show(status_window, 0, 0, 1, 0);
    img_destroy(old);
    return 1;
}
