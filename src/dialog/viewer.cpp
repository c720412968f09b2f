// The text viewer, its window kept from call to call, and its keys.
#include "dialog/viewer.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dialog/no_memory.h"
#include "dialog/place.h"
#include "display/driver.h"
#include "image/image.h"
#include "image/line_store.h"
#include "image/markup.h"
#include "image/text.h"
#include "platform/pc/keys.h"
#include "support/mem.h"
#include "window/hooks.h"
#include "window/view.h"
#include "window/window.h"

namespace {

Window *viewer_window = nullptr;

// Makes the viewer's window over an image of one blank; 0 when memory runs out.
int viewer_make(BorderProc proc)
{
    errno = 0;
    Image *image = img_create();
    if (!image)
        return 0;
    img_printf(image, " ");
    img_finish(image);
    Window *w = errno == ENOMEM ? nullptr : win_open(image);
    if (w && proc && !win_set_border(w, proc)) {
        win_close(w);
        w = nullptr;
    }
    if (!w) {
        img_destroy(image);
        return 0;
    }
    viewer_window = w;
    return 1;
}

void viewer_home(Window *w) { win_scroll_up(w, w->scroll_row); }
void viewer_up(Window *w) { win_scroll_up(w, 1); }
void viewer_page_up(Window *w) { win_page_up(w); }
void viewer_left(Window *w) { win_scroll_left(w, 5); }
void viewer_right(Window *w) { win_scroll_right(w, 5); }
void viewer_end(Window *w) { win_scroll_down(w, w->image->rows); }
void viewer_down(Window *w) { win_scroll_down(w, 1); }
void viewer_page_down(Window *w) { win_page_down(w); }
void viewer_first_col(Window *w) { win_scroll_left(w, w->scroll_col); }
void viewer_last_cols(Window *w) { win_scroll_right(w, w->image->cols); }
void viewer_help(Window *w) { win_call_help(w->help_context, 0); }

struct ViewerKey {
    std::uint16_t key;
    void (*action)(Window *w);
};

const ViewerKey viewer_keys[] = {
    {.key = KEY_F1, .action = viewer_help},
    {.key = KEY_HOME, .action = viewer_home},
    {.key = KEY_UP, .action = viewer_up},
    {.key = KEY_PGUP, .action = viewer_page_up},
    {.key = KEY_LEFT, .action = viewer_left},
    {.key = KEY_RIGHT, .action = viewer_right},
    {.key = KEY_END, .action = viewer_end},
    {.key = KEY_DOWN, .action = viewer_down},
    {.key = KEY_PGDN, .action = viewer_page_down},
    {.key = KEY_CTRL_LEFT, .action = viewer_first_col},
    {.key = KEY_CTRL_RIGHT, .action = viewer_last_cols},
};

// The viewer's copy of a text, and its attributes, take this many bytes more than the text.
constexpr std::size_t BLOCK_SLACK = 10;

// An image holds at most 32767 lines in at most 65535 bytes: a longer text is
// shown cut after its last line that fits (the viewer adds one line feed).
std::size_t viewable_length(const char *text)
{
    constexpr std::size_t max_lines = INT16_MAX;
    constexpr std::size_t max_bytes = LINES_MAX_CAPACITY - BLOCK_SLACK;
    std::size_t lines = 1;
    std::size_t i = 0;
    for (; text[i] && i < max_bytes; ++i)
        if (text[i] == '\n' && ++lines > max_lines)
            break;
    return i;
}

}  // namespace

void dlg_view_text(const char *title, const char *text, std::int16_t row, std::int16_t col, std::int16_t height,
                   std::int16_t width, std::uint8_t attr, std::int16_t help_context, BorderProc proc)
{
    if (!viewer_window && !viewer_make(proc)) {
        dlg_no_memory();
        return;
    }
    Window *w = viewer_window;
    w->help_context = help_context;
    win_set_attributes(w, attr, attr, attr);
    // The border took the window's attributes of the time it was attached.
    win_border_message(w, BP_SET_ATTR, attr, nullptr);

    if (!text)
        text = "";
    std::size_t length = viewable_length(text);
    char *block = static_cast<char *>(mem_alloc(length + BLOCK_SLACK));
    std::uint8_t *attrs = static_cast<std::uint8_t *>(mem_alloc(length + BLOCK_SLACK));
    if (!block || !attrs) {
        mem_free(block);
        mem_free(attrs);
        errno = ENOMEM;
        dlg_no_memory();
        return;
    }
    std::memcpy(block, text, length);
    block[length] = '\n';
    block[length + 1] = '\0';
    txt_fill(attrs, attr, length + 5);

    char *old_text = nullptr;
    std::uint8_t *old_attrs = nullptr;
    win_load_text(w, block, attrs, &old_text, &old_attrs);
    mem_free(old_text);
    mem_free(old_attrs);

    if (dlg_place(w, row, col, height, width, title) == DLG_NO_ROOM || !win_save_under(w)) {
        dlg_no_memory();
        return;
    }
    win_show(w, 1, 1, 1, 1);
    win_border_message(w, BP_SET_STATUS, 0, "Press Escape");
    drv_set_cursor_shape(CURSOR_HIDDEN);

    for (;;) {
        // A key held down moves the view one step per read, not on after it is let go.
        drv_flush_keys();
        std::uint16_t key = drv_read_key();
        if (key == KEY_ESC)
            break;
        for (const ViewerKey &k : viewer_keys)
            if (k.key == key) {
                k.action(w);
                break;
            }
    }
    win_restore_under(w);
}
