// Window records: opening and closing, the validity check, attributes and
// placement, and saving the screen under a window's frame. A window and its
// border are one object in two parts: this file keeps the window and detaches
// its border on close; border.cpp attaches and messages the border.
#include "window/window.h"

#include <cstdint>

#include "display/driver.h"
#include "display/fatal.h"
#include "display/frames.h"
#include "support/mem.h"
#include "support/quarantine.h"
#include "window/border.h"

namespace {

// Closed records, held back so that a later use is recognised (fatal 124)
// without reading released memory.
Quarantine g_closed;

std::int16_t screen_rows() { return static_cast<std::int16_t>(drv_rows()); }
std::int16_t screen_cols() { return static_cast<std::int16_t>(drv_columns()); }

// The frame rectangle clipped at the right and bottom screen edges.
void under_rect(const Window *window, std::int16_t *t, std::int16_t *l, std::int16_t *b, std::int16_t *r)
{
    win_get_frame_rect(window, t, l, b, r);
    // The unsigned comparison clips a negative edge as well as one that is too large. Both become
    // the last column.
    if (static_cast<std::uint16_t>(*r) >= static_cast<std::uint16_t>(screen_cols()))
        *r = static_cast<std::int16_t>(screen_cols() - 1);
    if (static_cast<std::uint16_t>(*b) >= static_cast<std::uint16_t>(screen_rows()))
        *b = static_cast<std::int16_t>(screen_rows() - 1);
}

}  // namespace

// Only computes the position; win_place_cursor moves the hardware cursor. Anything that changes
// the field, slot, viewport or scroll offsets has to call this or adjust the two values itself, as
// win_scroll does.
void win_update_cursor(Window *window)
{
    const Field *field = img_field(window->image, window->cur_field);
    if (!field)
        return;
    // A wide field shows the slot's position at slot cur_slot - view_start.
    int shown = window->cur_slot - field->view_start;
    // With view_start 20 and cur_slot 23, shown is 3 and slot_offsets[3] is used. If that is 5,
    // field column 4, left 10 and scroll_col 2 give screen column 17. No slot, or one outside the
    // shown part, falls back to the field's first column.
    std::int16_t offset =
        window->cur_slot >= 0 && shown >= 0 && shown < field->slot_count ? field->slot_offsets[shown] : 0;
    window->cursor_row = static_cast<std::int16_t>(field->row + window->top - window->scroll_row);
    window->cursor_col = static_cast<std::int16_t>(field->col + window->left + offset - window->scroll_col);
}

Window *win_open(Image *image)
{
    Window *window = static_cast<Window *>(mem_calloc(1, sizeof(Window)));
    if (!window)
        return nullptr;
    // The allocator may hand back the address of a window closed earlier. The quarantine has to
    // forget it, or win_is_valid would report the new window as closed.
    quarantine_reuse(&g_closed, window);
    window->image = image;
    window->field_count = image ? image->field_count : 0;
    window->flags = 0;
    window->help_context = 0;
    window->result = -1;
    if (window->field_count > 0) {
        window->cur_field = 0;
        window->cur_slot = fld_first_slot(img_field(image, 0));
    } else {
        window->cur_field = -1;
        window->cur_slot = -1;
    }
    window->left = 0;
    window->top = 0;
    std::int16_t cols = image ? image->cols : 0;
    std::int16_t rows = image ? image->rows : 0;
    // The viewport is the smaller of image and screen: on 80 columns, a 100-column image gives
    // right 79 and a 30-column one gives 29. A null image gives -1, an empty viewport.
    window->right = static_cast<std::int16_t>(cols - 1 < screen_cols() - 1 ? cols - 1 : screen_cols() - 1);
    window->bottom = static_cast<std::int16_t>(rows - 1 < screen_rows() - 1 ? rows - 1 : screen_rows() - 1);
    window->scroll_row = 0;
    window->scroll_col = 0;
    // Runs after the viewport and scroll offsets are set because the computation reads them.
    if (window->field_count > 0)
        win_update_cursor(window);
    window->saved_row = 0;
    window->saved_col = 0;
    window->saved_shape = 0;
    window->back_attr = 0x07;
    window->field_attr = 0x07;
    window->current_attr = 0x70;
    window->border = nullptr;
    return window;
}

int win_is_valid(const Window *window)
{
    if (!window)
        return 0;
    // The quarantine compares the address first, so a record it knows is never read. The marker
    // covers the time within win_close before the record is added.
    if (quarantine_knows(&g_closed, window) || window->cur_field == WIN_CLOSED_MARKER)
        fatal_error(124, 0);
    // Without fields there is no range to check. cur_slot has only its lower limit tested here,
    // not the length of the value.
    if (window->field_count > 0 &&
        (window->cur_field < -1 || window->cur_field >= window->field_count || window->cur_slot < -1))
        return 0;
    return 1;
}

void win_require(const Window *window, std::int16_t code)
{
    if (!win_is_valid(window))
        fatal_error(code, 0);
}

void win_close(Window *window)
{
    win_require(window, 101);
    // Marked before the border is detached, so from here on any validity check on this window
    // raises fatal 124. A second win_close ends the same way.
    window->cur_field = WIN_CLOSED_MARKER;
    if (window->border) {
        win_detach_border(window);
        window->border = nullptr;
    }
    // The record goes to the quarantine instead of being released here, and the image is left
    // alone because the window does not own it.
    quarantine_add(&g_closed, window);
}

void win_set_attributes(Window *window, std::uint8_t field_attr, std::uint8_t back_attr, std::uint8_t current_attr)
{
    // The values are only stored; the screen shows them when something is next painted.
    win_require(window, 141);
    window->field_attr = field_attr;
    window->back_attr = back_attr;
    window->current_attr = current_attr;
}

int win_move(Window *window, std::int16_t row, std::int16_t col)
{
    win_require(window, 146);
    if (row < 0 || col < 0)
        fatal_error(148, 0);
    std::int16_t right_extra = 0;
    std::int16_t bottom_extra = 0;
    if (const WindowBorder *border = window->border) {
        // Negative left and top margins reach outside the viewport, so it is moved inwards to
        // leave room: row 5 with top_margin -1 puts the viewport's top at 6.
        if (border->left_margin < 0)
            col = static_cast<std::int16_t>(col - border->left_margin);
        if (border->top_margin < 0)
            row = static_cast<std::int16_t>(row - border->top_margin);
        right_extra = border->right_margin > 0 ? border->right_margin : 0;
        bottom_extra = border->bottom_margin > 0 ? border->bottom_margin : 0;
    }
    // Bottom and right are computed before top and left are overwritten, since the size comes from
    // the old values: top 2 and bottom 11 moved to row 5 give bottom 14.
    window->bottom = static_cast<std::int16_t>(window->bottom - window->top + row);
    window->right = static_cast<std::int16_t>(window->right - window->left + col);
    window->top = row;
    window->left = col;
    if (window->field_count > 0)
        win_update_cursor(window);
    // The window has moved whatever the answer is; the result only reports whether the frame fits.
    // Edges are inclusive, so on 80 columns right 78 plus a margin of 1 still fits.
    return static_cast<std::uint16_t>(window->right + right_extra) < static_cast<std::uint16_t>(screen_cols()) &&
           static_cast<std::uint16_t>(window->bottom + bottom_extra) < static_cast<std::uint16_t>(screen_rows());
}

void win_set_height(Window *window, std::int16_t rows)
{
    win_require(window, 144);
    if (rows <= 0)
        fatal_error(145, 0);
    // The border hears the new height before bottom changes, so its procedure can still read the
    // old size from the window.
    if (window->border)
        window->border->proc(window, BP_SET_HEIGHT, rows, nullptr);
    // rows counts the viewport without the border and is not limited to the screen: top 3 and 5
    // rows give bottom 7.
    window->bottom = static_cast<std::int16_t>(window->top + rows - 1);
}

void win_set_width(Window *window, std::int16_t cols)
{
    win_require(window, 149);
    if (cols <= 0)
        fatal_error(150, 0);
    if (window->border)
        window->border->proc(window, BP_SET_WIDTH, cols, nullptr);
    window->right = static_cast<std::int16_t>(window->left + cols - 1);
}

void win_get_viewport(const Window *window, std::int16_t *top, std::int16_t *left, std::int16_t *bottom,
                      std::int16_t *right)
{
    *top = window->top;
    *left = window->left;
    *bottom = window->bottom;
    *right = window->right;
}

void win_get_frame_rect(const Window *window, std::int16_t *top, std::int16_t *left, std::int16_t *bottom,
                        std::int16_t *right)
{
    win_get_viewport(window, top, left, bottom, right);
    if (const WindowBorder *border = window->border) {
        // Only margins pointing outwards enlarge the rectangle: negative at the top and left,
        // positive at the bottom and right. Rows 5 to 14 with margins -1 and 1 become 4 to 15.
        if (border->top_margin < 0)
            *top = static_cast<std::int16_t>(*top + border->top_margin);
        if (border->left_margin < 0)
            *left = static_cast<std::int16_t>(*left + border->left_margin);
        if (border->bottom_margin > 0)
            *bottom = static_cast<std::int16_t>(*bottom + border->bottom_margin);
        if (border->right_margin > 0)
            *right = static_cast<std::int16_t>(*right + border->right_margin);
    }
}

std::int16_t win_frame_width(const Window *window)
{
    std::int16_t t, l, b, r;
    win_get_frame_rect(window, &t, &l, &b, &r);
    return static_cast<std::int16_t>(r - l + 1);
}

std::int16_t win_frame_height(const Window *window)
{
    std::int16_t t, l, b, r;
    win_get_frame_rect(window, &t, &l, &b, &r);
    return static_cast<std::int16_t>(b - t + 1);
}

int win_save_under(Window *window)
{
    win_require(window, 26);
    std::int16_t t, l, b, r;
    // The rectangle is not remembered in the window. win_restore_under works it out again, so the
    // window must not be moved, resized or given another border in between.
    under_rect(window, &t, &l, &b, &r);
    return scr_save_rect(t, l, b, r);
}

void win_restore_under(Window *window)
{
    win_require(window, 25);
    std::int16_t t, l, b, r;
    under_rect(window, &t, &l, &b, &r);
    // Saved rectangles form a stack, so overlapping windows have to be restored in the reverse
    // order of saving.
    scr_restore_rect(t, l, b, r);
}

void win_load_text(Window *window, char *text, std::uint8_t *attrs, char **old_text, std::uint8_t **old_attrs)
{
    // The image is read from the record, so a closed one is reported before that.
    if (window && quarantine_knows(&g_closed, window))
        fatal_error(124, 0);
    img_load_text(window ? window->image : nullptr, text, attrs, old_text, old_attrs);
    window->scroll_row = 0;
    window->scroll_col = 0;
    // Going through the setters keeps an attached border in step, and an image with no rows raises
    // fatal 145. Unlike in win_open, the size is not cut to the screen: 40 rows make a 40-row
    // viewport on a 25-row screen.
    win_set_height(window, window->image->rows);
    win_set_width(window, window->image->cols);
}
