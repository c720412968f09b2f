// The selection menu: one label field per item, run by the list-menu hooks.
#include "dialog/menu.h"

#include "dialog/place.h"
#include "image/image.h"
#include "image/markup.h"
#include "image/text.h"
#include "window/view.h"
#include "window/edit.h"
#include "window/window.h"

std::int16_t dlg_menu(const char *title, const char *const *items, std::int16_t row, std::int16_t col,
                      std::int16_t height, std::int16_t width, std::uint8_t attr, std::int16_t help_context,
                      BorderProc proc)
{
    if (!items || !items[0])
        return 0;
    Image *image = img_create();
    if (!image)
        return 0;
    img_printf(image, "@c[%c]", static_cast<int>(attr));
    for (int i = 0; items[i]; ++i)
        img_printf(image, "@p[%d,0] @f[%s] ", i, static_cast<char *>(nullptr), &win_list_hooks, items[i]);
    img_finish(image);

    // Not one item stored: memory ran out while painting.
    Window *w = image->field_count > 0 ? win_open(image) : nullptr;
    if (!w) {
        img_destroy(image);
        return 0;
    }
    win_set_attributes(w, attr, attr, attr_swap(attr));
    win_set_border(w, proc);
    dlg_place(w, row, col, height, width, title);
    w->help_context = help_context;
    std::int16_t result = 0;
    if (win_save_under(w)) {
        win_show(w, 1, 1, 1, 1);
        result = win_edit(w);
        win_restore_under(w);
    }
    img_destroy(image);
    win_close(w);
    return result;
}
