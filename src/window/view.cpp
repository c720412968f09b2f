// Drawing a window and its fields, the edit cursor, making a field current,
// scrolling with a hardware scroll where it can, revealing fields and paging.
#include "window/view.h"

#include <cstdint>
#include <cstdlib>

#include "display/driver.h"
#include "display/fatal.h"
#include "display/screen.h"
#include "window/border.h"
#include "window/hooks.h"

namespace {

// Maps an image row to a screen row: a field on image row 12 in a window with top 3 and scroll_row
// 10 lands on screen row 5. Nothing is clipped, so the result can lie outside the viewport and
// callers test it.
std::int16_t field_screen_row(const Window *window, const Field *field)
{
    return static_cast<std::int16_t>(field->row + window->top - window->scroll_row);
}

std::int16_t field_screen_col(const Window *window, const Field *field)
{
    return static_cast<std::int16_t>(field->col + window->left - window->scroll_col);
}

// Columns are tested by overlap, so a field cut by the left or right edge still counts;
// win_paint_field does the clipping. Rows need no overlap test because a field is one row high.
bool field_visible(const Window *window, const Field *field)
{
    std::int16_t row = field_screen_row(window, field);
    std::int16_t col = field_screen_col(window, field);
    return row >= window->top && row <= window->bottom && col <= window->right && col + field->width >= window->left;
}

// The slots hold small numbers stored as pointers: the index of the row's first field plus one,
// with 0 for a row without fields. Rows outside the image also give 0, so a caller may ask about a
// viewport that reaches past the image.
std::int32_t row_index_entry(const Image *image, std::int16_t row)
{
    if (row < 0 || row >= image->row_index->count)
        return 0;
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(image->row_index->slots[row]));
}

bool is_protected(const Image *image, std::int16_t index)
{
    return (img_field(image, index)->flags & FLD_PROTECTED) != 0;
}

enum Direction { UP, DOWN, RIGHT, LEFT };

// The next unprotected field from index in that direction, or index when there is none.
std::int16_t walk_step(const Image *image, std::int16_t index, Direction dir)
{
    // The walk moves at and keeps index, so running out of fields after crossing protected ones
    // returns the start and not the last protected field.
    std::int16_t at = index;
    for (;;) {
        std::int16_t next = dir == UP      ? img_field_above(image, at)
                            : dir == DOWN  ? img_field_below(image, at)
                            : dir == RIGHT ? img_field_right(image, at)
                                           : img_field_left(image, at);
        // A neighbour lookup that returns its own argument means there is nothing further that
        // way.
        if (next == at)
            return index;
        if (!is_protected(image, next))
            return next;
        at = next;
    }
}

std::int16_t field_row(const Image *image, std::int16_t index) { return img_field(image, index)->row; }
std::int16_t field_col(const Image *image, std::int16_t index) { return img_field(image, index)->col; }

// Leaves the current field for chosen (asking its on_leave first while
// editing), scrolls the view, and enters chosen.
std::int16_t nav_tail(Window *window, std::int16_t chosen, std::int16_t rows, std::int16_t cols)
{
    bool editing = (window->flags & WIN_EDITING) != 0;
    bool moving = chosen != window->cur_field;
    // The hook is asked before anything changes, so a refusal leaves the view, the current field
    // and the slot as they were.
    if (moving && editing && !win_call_leave(window, window->cur_field))
        return WIN_REFUSED;
    // Scrolling comes before win_set_field because that call judges visibility and works out the
    // cursor from the scroll offsets, which must already be the new ones.
    win_scroll(window, rows, cols);
    if (window->field_count > 0 && moving) {
        win_set_field(window, chosen);
        // cur_field already names the chosen field here, so the enter hook sees it as current.
        if (editing)
            win_call_enter(window, window->cur_field);
    }
    return WIN_CHANGED;
}

// Both edges are inclusive, hence the + 1: top 2 and bottom 11 make 10 rows.
std::int16_t view_height(const Window *window) { return static_cast<std::int16_t>(window->bottom - window->top + 1); }
std::int16_t view_width(const Window *window) { return static_cast<std::int16_t>(window->right - window->left + 1); }

// Paging: walk from the current field until a field's row passes limit (as
// passed tells), then choose between the last two fields reached.
std::int16_t page_choice(const Window *window, Direction dir, std::int16_t n)
{
    const Image *image = window->image;
    std::int16_t cur = window->cur_field;
    std::int16_t r0 = field_row(image, cur);
    std::int16_t height = view_height(window);
    std::int16_t candidate = cur;
    std::int16_t predecessor = cur;
    for (;;) {
        std::int16_t row = field_row(image, candidate);
        // The walk stops at the first field at least n rows from the starting field, not from the
        // edge of the view. The start row stays fixed in r0 while candidate moves.
        if (dir == DOWN ? row >= r0 + n : row <= r0 - n)
            break;
        std::int16_t next = walk_step(image, candidate, dir);
        if (next == candidate)
            break;
        predecessor = candidate;
        candidate = next;
    }
    std::int16_t top = static_cast<std::int16_t>(dir == DOWN ? window->scroll_row + n : window->scroll_row - n);
    // A candidate above the new view gives way to the field before it. Paging up by 10 from
    // scroll_row 20 with the current field on row 25 and others on rows 18 and 9, the walk stops
    // at 9; the new top is 10, so the field on row 18 is chosen.
    std::int16_t chosen = field_row(image, candidate) < top ? predecessor : candidate;
    // A field below the new view is not taken, and the current field stays. With height 10 and a
    // new top of 10, the last row is 19, so a field on row 25 is turned down.
    if (field_row(image, chosen) > top + height - 1)
        chosen = cur;
    return chosen;
}

}  // namespace

std::uint8_t win_field_attr(const Window *window, std::int16_t index)
{
    const Field *field = img_field(window->image, index);
    // Being current only shows while the edit loop runs; at other times the current field is
    // painted like the rest.
    bool current = index == window->cur_field && (window->flags & WIN_EDITING) != 0;
    // A field's own pair of attributes takes precedence over the window's pair.
    if (field && (field->flags & FLD_OWN_ATTRS))
        return current ? field->own_current_attr : field->own_attr;
    return current ? window->current_attr : window->field_attr;
}

void win_show(Window *window, int load, int border, int lines, int fields)
{
    win_require(window, 29);
    // The whole redraw sits between drv_begin_update and drv_end_update, and every path through
    // the function reaches the end call.
    drv_begin_update();
    // Loading comes first so that the painting below uses fresh values, and it covers fields
    // outside the view as well.
    if (load)
        for (std::int16_t i = 0; i < window->field_count; ++i)
            win_call_load(window, i);
    if (border && window->border)
        window->border->proc(window, BP_DRAW, 0, nullptr);
    if (lines)
        img_lines_draw(window->image->lines, window->scroll_row,
                       static_cast<std::int16_t>(window->scroll_row + (window->bottom - window->top)), window->top,
                       window->left, view_width(window), window->scroll_col);
    // Fields go on after the lines because they occupy the same cells; the other order would cover
    // them with the image's text.
    if (fields && window->field_count > 0)
        win_draw_fields_in(window, window->top, window->bottom, window->left, window->right);
    drv_end_update();
}

void win_draw_fields_in(Window *window, std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right)
{
    const Image *image = window->image;
    // Screen rows become image rows here: with top 2 and scroll_row 30, screen rows 2 to 6 are
    // image rows 30 to 34.
    std::int16_t first = static_cast<std::int16_t>(top - window->top + window->scroll_row);
    std::int16_t last = static_cast<std::int16_t>(bottom - window->top + window->scroll_row);
    // The counter is an int so that it can step past last even when last is the largest 16-bit
    // value.
    for (int r = first; r <= last; ++r) {
        std::int32_t entry = row_index_entry(image, static_cast<std::int16_t>(r));
        if (entry <= 0)
            continue;
        std::int16_t index = static_cast<std::int16_t>(entry - 1);
        for (;;) {
            const Field *field = img_field(image, index);
            if (!field)
                break;
            std::int16_t col = field_screen_col(window, field);
            // The walk goes rightwards, so the first field starting beyond the right edge ends the
            // row.
            if (col > right)
                break;
            if (col + field->width >= left)
                win_paint_field(window, index);
            std::int16_t next = img_field_right(image, index);
            if (next == index)
                break;
            index = next;
        }
    }
}

void win_paint_field(Window *window, std::int16_t index)
{
    const Field *field = img_field(window->image, index);
    if (index == -1 || !field)
        fatal_error(20, 0);
    // Painting a field outside the viewport is fatal, so callers check visibility first, as
    // win_refresh_field does.
    if (!field_visible(window, field))
        fatal_error(21, 0);
    std::int16_t row = field_screen_row(window, field);
    std::int16_t col = field_screen_col(window, field);
    // Clips the text to the viewport. With left 10, right 19 and a 15-wide field at screen column
    // 7, skip is 3, count is first 19 - 7 + 1 = 13 and then 10, so ten characters from display + 3
    // go to columns 10 to 19.
    std::int16_t skip = col < window->left ? static_cast<std::int16_t>(window->left - col) : 0;
    std::int16_t count =
        col + field->width - 1 <= window->right ? field->width : static_cast<std::int16_t>(window->right - col + 1);
    count = static_cast<std::int16_t>(count - skip);
    scr_write_text(row, static_cast<std::int16_t>(col + skip), field->display + skip, win_field_attr(window, index),
                   count, '\n');
}

void win_refresh_field(Window *window, std::int16_t index)
{
    if (window->image->field_count <= 0)
        fatal_error(28, 0);
    if (index < 0 || index >= window->image->field_count)
        fatal_error(27, 0);
    // A field scrolled out of view is no error here, but the return also skips placing the cursor.
    if (!field_visible(window, img_field(window->image, index)))
        return;
    win_paint_field(window, index);
    win_place_cursor(window);
}

void win_place_cursor(Window *window)
{
    if (!(window->flags & WIN_EDITING))
        return;
    std::int16_t rows = static_cast<std::int16_t>(drv_rows());
    std::int16_t cols = static_cast<std::int16_t>(drv_columns());
    // The viewport may reach past the physical screen, so the cursor must lie inside both. The
    // unsigned comparisons also turn away negative positions, since -1 becomes 65535.
    if (window->cur_slot != -1 && window->cursor_row >= window->top && window->cursor_row <= window->bottom &&
        window->cursor_col >= window->left && window->cursor_col <= window->right &&
        static_cast<std::uint16_t>(window->cursor_row) < static_cast<std::uint16_t>(rows) &&
        static_cast<std::uint16_t>(window->cursor_col) < static_cast<std::uint16_t>(cols))
        drv_set_cursor(window->cursor_row, window->cursor_col);
    else
        drv_set_cursor(rows, 0);
}

void win_set_field(Window *window, std::int16_t index)
{
    // The check runs first so that a closed record is reported before it is read.
    int valid = win_is_valid(window);
    if (window && window->image->field_count <= 0)
        fatal_error(115, 0);
    if (!valid)
        fatal_error(117, 0);
    if (index < 0)
        fatal_error(116, 0);
    std::int16_t old = window->cur_field;
    // cur_field changes before the old field is repainted, so win_field_attr gives the old field
    // its ordinary attribute and the highlight disappears.
    window->cur_field = index;
    if (old >= 0)
        win_refresh_field(window, old);
    // Setting the field that is already current repaints it and keeps cur_slot, so the edit
    // position is not lost.
    if (index == old)
        return;
    // The order matters: win_update_cursor needs the new slot, and win_refresh_field places the
    // hardware cursor from the position just computed.
    window->cur_slot = fld_first_slot(img_field(window->image, index));
    win_update_cursor(window);
    win_refresh_field(window, index);
}

void win_scroll(Window *window, std::int16_t rows, std::int16_t cols)
{
    win_require(window, 30);
    drv_begin_update();
    std::int16_t t = window->top;
    std::int16_t l = window->left;
    std::int16_t r = window->right;
    std::int16_t b = window->bottom;
    // Only the local copies are cut to the screen; the window keeps its full size.
    if (static_cast<std::uint16_t>(r) >= static_cast<std::uint16_t>(drv_columns()))
        r = static_cast<std::int16_t>(drv_columns() - 1);
    if (static_cast<std::uint16_t>(b) >= static_cast<std::uint16_t>(drv_rows()))
        b = static_cast<std::int16_t>(drv_rows() - 1);
    // The edit cursor moves against the view so that it stays on the same image cell. The offsets
    // are not checked against the image, so callers limit rows and cols themselves.
    window->scroll_row = static_cast<std::int16_t>(window->scroll_row + rows);
    window->cursor_row = static_cast<std::int16_t>(window->cursor_row - rows);
    window->scroll_col = static_cast<std::int16_t>(window->scroll_col + cols);
    window->cursor_col = static_cast<std::int16_t>(window->cursor_col - cols);

    std::int16_t redraw_top = t;
    std::int16_t redraw_bottom = b;
    // A purely vertical move can shift the rows already on screen and draw just the uncovered
    // ones; a move with any horizontal part redraws the whole rectangle.
    if (rows != 0 && cols == 0 && b >= t) {
        std::int16_t h = static_cast<std::int16_t>(b - t + 1);
        std::int16_t n = static_cast<std::int16_t>(std::abs(rows) < h ? std::abs(rows) : h);
        // With t 2 and b 11, rows 3 shifts by 3 and redraws 9 to 11, while rows -3 redraws 2 to 4.
        // With rows 12, n is capped at 10, no old row survives, lines is 0 and everything from 2
        // to 11 is redrawn.
        std::int16_t lines = h > n ? (rows > 0 ? n : static_cast<std::int16_t>(-n)) : 0;
        drv_scroll(t, l, b, r, lines, window->back_attr);
        if (rows > 0)
            redraw_top = static_cast<std::int16_t>(b - n + 1 > t ? b - n + 1 : t);
        else
            redraw_bottom = static_cast<std::int16_t>(t + n - 1 < b ? t + n - 1 : b);
    }
    // The border is told after the offsets change, so its procedure reads the new scroll position.
    if (window->border)
        window->border->proc(window, BP_SCROLLED, 0, nullptr);
    img_lines_draw(window->image->lines, static_cast<std::int16_t>(window->scroll_row + (redraw_top - t)),
                   static_cast<std::int16_t>(window->scroll_row + (redraw_bottom - t)), redraw_top, l,
                   static_cast<std::int16_t>(r - l + 1), window->scroll_col);
    if (window->field_count > 0)
        win_draw_fields_in(window, redraw_top, redraw_bottom, l, r);
    drv_end_update();
    // Painting leaves the hardware cursor to this last step, which puts it on the shifted position
    // or hides it if that has left the view.
    win_place_cursor(window);
}

void win_reveal_field(Window *window, std::int16_t index)
{
    win_require(window, 136);
    const Field *field = img_field(window->image, index);
    if (!field)
        return;
    std::int16_t sr = field_screen_row(window, field);
    std::int16_t dr = 0;
    // The smallest shift is used: with bottom 20, a field on screen row 23 gives dr 3 and ends up
    // on the bottom row.
    if (sr > window->bottom)
        dr = static_cast<std::int16_t>(sr - window->bottom);
    else if (sr < window->top)
        dr = static_cast<std::int16_t>(sr - window->top);
    std::int16_t sc = field_screen_col(window, field);
    std::int16_t end = static_cast<std::int16_t>(sc + field->width);
    std::int16_t dc = 0;
    if (sc < window->left) {
        dc = static_cast<std::int16_t>(sc - window->left);
    } else if (end > window->right) {
        // end is one past the field's last column, hence the - 1. The shift stops early when it
        // would push the field's start off the left edge. With left 10, right 19 and a field at
        // 15, width 8 gives to_edge 3 and dc 3; width 14 gives to_edge 9 but room 5, so dc is 5.
        std::int16_t to_edge = static_cast<std::int16_t>(end - window->right - 1);
        std::int16_t room = static_cast<std::int16_t>(sc - window->left);
        dc = to_edge < room ? to_edge : room;
    }
    if (dr != 0 || dc != 0)
        win_scroll(window, dr, dc);
}

std::int16_t win_page_down(Window *window)
{
    win_require(window, 126);
    std::int16_t height = view_height(window);
    // room counts the image rows still below the view, so the last page may be short: 50 rows,
    // height 20 and scroll_row 25 leave 5.
    std::int16_t room = static_cast<std::int16_t>(window->image->rows - height - window->scroll_row);
    std::int16_t n = height < room ? height : room;
    if (n < 1)
        return WIN_UNCHANGED;
    std::int16_t chosen = window->field_count > 0 ? page_choice(window, DOWN, n) : window->cur_field;
    return nav_tail(window, chosen, n, 0);
}

std::int16_t win_page_up(Window *window)
{
    win_require(window, 128);
    std::int16_t height = view_height(window);
    // scroll_row is itself the number of rows above the view, so paging up stops at image row 0.
    std::int16_t n = height < window->scroll_row ? height : window->scroll_row;
    if (n < 1)
        return WIN_UNCHANGED;
    std::int16_t chosen = window->field_count > 0 ? page_choice(window, UP, n) : window->cur_field;
    return nav_tail(window, chosen, static_cast<std::int16_t>(-n), 0);
}

namespace {

// One row of the scroll-by-count family.
struct ScrollRule {
    Direction dir;
    // Code passed to win_require, so each public scroll function reports an invalid window under
    // its own number.
    std::int16_t fatal;
};

std::int16_t scroll_by(Window *window, std::int16_t count, ScrollRule rule)
{
    win_require(window, rule.fatal);
    const Image *image = window->image;
    bool vertical = rule.dir == UP || rule.dir == DOWN;
    std::int16_t size = vertical ? view_height(window) : view_width(window);
    std::int16_t offset = vertical ? window->scroll_row : window->scroll_col;
    std::int16_t extent = vertical ? image->rows : image->cols;
    bool forward = rule.dir == DOWN || rule.dir == RIGHT;
    std::int16_t room = forward ? static_cast<std::int16_t>(extent - size - offset) : offset;
    if (room <= 0)
        return WIN_UNCHANGED;
    // A negative count acts as 0 rather than reversing the direction. The call still goes through
    // nav_tail and can return WIN_CHANGED.
    if (count < 0)
        count = 0;
    std::int16_t n = count < room ? count : room;
    std::int16_t chosen = window->cur_field;
    if (window->field_count > 0) {
        auto pos = [&](std::int16_t index) { return vertical ? field_row(image, index) : field_col(image, index); };
        // New first and last visible image row (or column).
        std::int16_t first = static_cast<std::int16_t>(forward ? offset + n : offset - n);
        std::int16_t last = static_cast<std::int16_t>(first + size - 1);
        std::int16_t at = chosen;
        // The field changes only if the scroll would leave it behind the trailing edge. Scrolling
        // down 3 from offset 10 with size 5 shows rows 13 to 17; from a field on row 11 the walk
        // passes one on row 12 and stops at row 14.
        while (forward ? pos(at) < first : pos(at) > last) {
            std::int16_t next = walk_step(image, at, rule.dir);
            if (next == at)
                break;
            at = next;
        }
        // If the walk jumped right over the view, say from row 11 to row 20 when 13 to 17 is
        // shown, the current field is kept although it is out of sight.
        if (forward ? pos(at) <= last : pos(at) >= first)
            chosen = at;
    }
    std::int16_t amount = forward ? n : static_cast<std::int16_t>(-n);
    return vertical ? nav_tail(window, chosen, amount, 0) : nav_tail(window, chosen, 0, amount);
}

}  // namespace

std::int16_t win_scroll_down(Window *window, std::int16_t count) { return scroll_by(window, count, {DOWN, 138}); }
std::int16_t win_scroll_up(Window *window, std::int16_t count) { return scroll_by(window, count, {UP, 140}); }
std::int16_t win_scroll_right(Window *window, std::int16_t count) { return scroll_by(window, count, {RIGHT, 137}); }
std::int16_t win_scroll_left(Window *window, std::int16_t count) { return scroll_by(window, count, {LEFT, 139}); }
