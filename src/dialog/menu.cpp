// The selection menu: one label field per item, run by the list-menu hooks.
#include "dialog/menu.h"

#include <cerrno>

#include "dialog/no_memory.h"
#include "dialog/place.h"
#include "image/image.h"
#include "image/markup.h"
#include "image/text.h"
#include "window/edit.h"
#include "window/view.h"
#include "window/window.h"

std::int16_t dlg_menu(const char *title, const char *const *items, std::int16_t row, std::int16_t col,
                      std::int16_t height, std::int16_t width, std::uint8_t attr, std::int16_t help_context,
                      BorderProc proc)
{
    return dlg_menu_from(1, title, items, row, col, height, width, attr, help_context, proc);
}

std::int16_t dlg_menu_from(std::int16_t first, const char *title, const char *const *items, std::int16_t row,
                           std::int16_t col, std::int16_t height, std::int16_t width, std::uint8_t attr,
                           std::int16_t help_context, BorderProc proc)
{
    if (!items || !items[0])
        return 0;
    // Whatever failed before this menu, its image starts with room to paint.
    errno = 0;
    Image *image = img_create();
    if (!image) {
        dlg_no_memory();
        return 0;
    }
    img_printf(image, "@c[%c]", static_cast<int>(attr));
    int count = 0;
    for (; items[count]; ++count)
        img_printf(image, "@p[%d,0] @f[%s] ", count, static_cast<char *>(nullptr), &win_list_hooks, items[count]);
    img_finish(image);

    // A menu that lacks an item is never shown: the highlight would stand on
    // another item than the number it returns.
    bool whole = errno != ENOMEM && image->field_count == count;
    Window *w = whole ? win_open(image) : nullptr;
    if (w) {
        win_set_attributes(w, attr, attr, attr_swap(attr));
        if ((proc && !win_set_border(w, proc)) || dlg_place(w, row, col, height, width, title) == DLG_NO_ROOM) {
            win_close(w);
            w = nullptr;
        }
    }
    if (!w) {
        img_destroy(image);
        dlg_no_memory();
        return 0;
    }
    w->help_context = help_context;
    if (first > 1 && first <= count)
        w->cur_field = static_cast<std::int16_t>(first - 1);
    std::int16_t result = 0;
    bool shown = win_save_under(w) != 0;
    if (shown) {
        win_show(w, 1, 1, 1, 1);
        result = win_edit(w);
        win_restore_under(w);
    }
    img_destroy(image);
    win_close(w);
    if (!shown)
        dlg_no_memory();
    return result;
}
