// The form editor: the edit loop, moving between fields, hotkeys, the shared
// key handlers and the menu hooks.
#include "window/edit.h"

#include "display/driver.h"
#include "display/fatal.h"
#include "window/border.h"
#include "window/view.h"

namespace {

// Runs a form as a loop of key hooks: the current field's hook reads a key, moves to another field
// or sets WIN_DONE, and win_edit then asks that field's leave hook whether the loop may end. Moves
// pick an unprotected target and pass through go_to, which calls the leave and enter hooks only
// while WIN_EDITING is set. Handlers report through window->result, where 0 stands for Esc and
// index + 1 for the chosen field. The menu hooks at the end reuse the same handlers and show each
// item's text in the border's status line.
bool is_protected(const Window *window, std::int16_t index)
{
    return (img_field(window->image, index)->flags & FLD_PROTECTED) != 0;
}

bool editing(const Window *window) { return (window->flags & WIN_EDITING) != 0; }

// Leaves the current field (when editing and its on_leave agrees) for target.
std::int16_t go_to(Window *window, std::int16_t target)
{
    // The leave hook is asked before anything changes, so a refusal keeps the current field and
    // the scroll position.
    if (editing(window) && !win_call_leave(window, window->cur_field))
        return WIN_REFUSED;
    win_reveal_field(window, target);
    win_set_field(window, target);
    // Enter hooks such as win_menu_enter read cur_field, so it must already name the new field.
    if (editing(window))
        win_call_enter(window, window->cur_field);
    return WIN_CHANGED;
}

// First unprotected field from index on, stepping by step; -1 when none.
std::int16_t first_unprotected(const Window *window, std::int16_t index, int step)
{
    // A start outside the range ends the loop at once, so callers may pass cur_field + 1 from the
    // last field and get -1.
    for (; index >= 0 && index < window->field_count; index = static_cast<std::int16_t>(index + step))
        if (!is_protected(window, index))
            return index;
    return -1;
}

// Sets the current field again without running its leave or enter hook; the answer WIN_UNCHANGED
// is what tells Enter in a list that no field follows.
std::int16_t stay(Window *window)
{
    win_set_field(window, window->cur_field);
    return WIN_UNCHANGED;
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Steps 2 to 7 of the menu key dispatch, with the navigation keys of the menu's kind.
void menu_key(Window *window, int (*nav_keys)(Window *, std::uint16_t))
{
    std::uint16_t key = drv_read_key();
    // Tested before nav_keys, whose own Enter would move to the next field; in a menu Enter picks
    // the current item, so index 2 gives result 3.
    if (key == KEY_ENTER) {
        window->result = static_cast<std::int16_t>(window->cur_field + 1);
        window->flags |= WIN_DONE;
        return;
    }
    if (win_help_key(window, key) || nav_keys(window, key) || win_page_keys(window, key))
        return;
    if (key == KEY_HOME) {
        win_first_field(window);
        return;
    }
    if (key == KEY_END) {
        win_last_field(window);
        return;
    }
    if (key_is_printable(key)) {
        // A hotkey only moves to the item; Enter is still needed to choose it.
        std::int16_t found = win_find_hotkey(window, key);
        if (found >= 0)
            win_goto_field(window, found);
    }
}

}  // namespace

std::int16_t win_edit(Window *window)
{
    win_require(window, 108);
    if (window->field_count == 0)
        return window->result;
    // With no current field yet (-1) the search starts at field 0.
    std::int16_t start = window->cur_field < 0 ? 0 : window->cur_field;
    std::int16_t first = first_unprotected(window, start, 1);
    if (first < 0)
        return window->result;
    // A WIN_DONE left from an earlier run would end the key loop before its first key. WIN_EDITING
    // turns on the hooks in go_to.
    window->flags = static_cast<std::uint16_t>((window->flags & ~WIN_DONE) | WIN_EDITING);
    drv_get_cursor(&window->saved_row, &window->saved_col);
    window->saved_shape = drv_get_cursor_shape();
    // These steps stand in for go_to, which would now call the leave hook of a field that was
    // never entered.
    win_reveal_field(window, first);
    win_set_field(window, first);
    win_call_enter(window, window->cur_field);
    for (;;) {
        while (!(window->flags & WIN_DONE))
            win_call_key(window, window->cur_field);
        // The leave hook has the last word, after Esc too: if it answers 0, WIN_DONE is cleared
        // and the same field goes on reading keys.
        if (win_call_leave(window, window->cur_field))
            break;
        window->flags = static_cast<std::uint16_t>(window->flags & ~WIN_DONE);
    }
    // Every field is stored, protected ones included and whatever the result, but only once the
    // last leave was granted.
    for (std::int16_t i = 0; i < window->field_count; ++i)
        win_call_store(window, i);
    window->flags = static_cast<std::uint16_t>(window->flags & ~WIN_EDITING);
    win_set_field(window, window->cur_field);
    // Restored last, so that setting the field above cannot move the cursor afterwards.
    drv_set_cursor(window->saved_row, window->saved_col);
    drv_set_cursor_shape(window->saved_shape);
    return window->result;
}

std::int16_t win_first_field(Window *window)
{
    win_require(window, 106);
    std::int16_t target = first_unprotected(window, 0, 1);
    // Even when the target is already current, go_to runs its leave and enter hooks and answers
    // WIN_CHANGED.
    return target < 0 ? WIN_UNCHANGED : go_to(window, target);
}

std::int16_t win_last_field(Window *window)
{
    win_require(window, 107);
    std::int16_t target = first_unprotected(window, static_cast<std::int16_t>(window->field_count - 1), -1);
    return target < 0 ? WIN_UNCHANGED : go_to(window, target);
}

std::int16_t win_next_field(Window *window)
{
    win_require(window, 119);
    // Skips protected fields and does not wrap: with five fields and 3 protected, 2 goes to 4, and
    // 4 stays.
    std::int16_t target = first_unprotected(window, static_cast<std::int16_t>(window->cur_field + 1), 1);
    return target < 0 ? stay(window) : go_to(window, target);
}

std::int16_t win_prev_field(Window *window)
{
    win_require(window, 103);
    std::int16_t target = first_unprotected(window, static_cast<std::int16_t>(window->cur_field - 1), -1);
    return target < 0 ? stay(window) : go_to(window, target);
}

std::int16_t win_goto_field(Window *window, std::int16_t index)
{
    win_require(window, 114);
    if (index < 0 || index >= window->field_count)
        fatal_error(113, 0);
    // A protected field is a normal case and leaves the cursor where it was, while an index out of
    // range is fatal.
    return is_protected(window, index) ? stay(window) : go_to(window, index);
}

std::int16_t win_move_field(Window *window, std::int16_t direction)
{
    win_require(window, 122);
    if (direction < 0 || direction > 3)
        fatal_error(121, 0);
    const Image *image = window->image;
    std::int16_t at = window->cur_field;
    for (;;) {
        std::int16_t next = direction == 0   ? img_field_above(image, at)
                            : direction == 1 ? img_field_below(image, at)
                            : direction == 2 ? img_field_right(image, at)
                                             : img_field_left(image, at);
        // The neighbour search answers the same index at the edge. Since at is a local, protected
        // fields passed on the way do not count: if 1 leads to protected 4 and nothing lies
        // beyond, the cursor stays on 1.
        if (next == at)
            return stay(window);
        if (!is_protected(window, next))
            return go_to(window, next);
        at = next;
    }
}

std::int16_t win_find_hotkey(Window *window, std::uint16_t key)
{
    std::int16_t count = window->image->field_count;
    if (count <= 0)
        return -1;
    char wanted = ascii_upper(static_cast<char>(key & 0xFF));
    for (std::int16_t i = 0; i < count; ++i) {
        // Starts after the current field and tries that one last: from 2 of 5 the order is 3, 4,
        // 0, 1, 2. Repeating a key thus cycles through items sharing a letter.
        int index = (window->cur_field + 1 + i) % count;
        // The remainder of a negative number is negative or zero in C++, so it is brought back
        // into range.
        if (index < 0)
            index += count;
        const Field *field = img_field(window->image, static_cast<std::int16_t>(index));
        if (!field || field->slot_count != 0 || (field->flags & FLD_PROTECTED))
            continue;
        const char *c = field->display;
        // Leading blanks and punctuation are passed over, so a label such as (s) Save answers to
        // S.
        while (*c && !ascii_alnum(*c))
            ++c;
        if (*c && ascii_upper(*c) == wanted)
            return static_cast<std::int16_t>(index);
    }
    return -1;
}

int win_list_nav_keys(Window *window, std::uint16_t key)
{
    switch (key) {
    case KEY_ESC:
        window->result = 0;
        window->flags |= WIN_DONE;
        return 1;
    case KEY_ENTER:
        // Only WIN_UNCHANGED, no unprotected field after this one, completes the form; WIN_REFUSED
        // keeps it open on the current field.
        if (win_next_field(window) == WIN_UNCHANGED) {
            window->result = static_cast<std::int16_t>(window->cur_field + 1);
            window->flags |= WIN_DONE;
        }
        return 1;
    case KEY_UP: win_prev_field(window); return 1;
    case KEY_DOWN: win_next_field(window); return 1;
    default: return 0;
    }
}

int win_grid_nav_keys(Window *window, std::uint16_t key)
{
    switch (key) {
    case KEY_ESC:
    // Both keys act as in a list, so Enter goes to the next field by index, not by position.
    case KEY_ENTER: return win_list_nav_keys(window, key);
    case KEY_UP: win_move_field(window, 0); return 1;
    case KEY_DOWN: win_move_field(window, 1); return 1;
    case KEY_RIGHT: win_move_field(window, 2); return 1;
    case KEY_LEFT: win_move_field(window, 3); return 1;
    default: return 0;
    }
}

int win_page_keys(Window *window, std::uint16_t key)
{
    if (key == KEY_PGUP) {
        win_page_up(window);
        return 1;
    }
    if (key == KEY_PGDN) {
        win_page_down(window);
        return 1;
    }
    return 0;
}

int win_help_key(Window *window, std::uint16_t key)
{
    if (key != KEY_F1)
        return 0;
    // The item number counts from 1, like the result. The key is used up even when no help
    // procedure is installed.
    win_call_help(window->help_context, static_cast<std::int16_t>(window->cur_field + 1));
    return 1;
}

void win_menu_enter(Window *window)
{
    const Field *field = img_field(window->image, window->cur_field);
    const char *text = field ? fld_get_text(field, 0) : nullptr;
    // The answer is ignored, since a window may have no border, or one that does not handle this
    // message.
    if (text)
        win_border_message(window, BP_SET_STATUS, 0, text);
}

// Clears the status text and always allows leaving, so a menu's WIN_DONE ends win_edit at the
// first attempt.
std::int16_t win_menu_leave(Window *window)
{
    win_border_message(window, BP_SET_STATUS, 0, nullptr);
    return 1;
}

void win_list_key(Window *window) { menu_key(window, win_list_nav_keys); }

void win_grid_key(Window *window) { menu_key(window, win_grid_nav_keys); }

// Load and store may be null because a menu item has no value to exchange; a null on_key would
// make win_call_key set WIN_DONE at once.
const FieldHooks win_list_hooks = {
    .on_enter = win_menu_enter,
    .on_leave = win_menu_leave,
    .on_key = win_list_key,
    .on_load = nullptr,
    .on_store = nullptr,
};

const FieldHooks win_grid_hooks = {
    .on_enter = win_menu_enter,
    .on_leave = win_menu_leave,
    .on_key = win_grid_key,
    .on_load = nullptr,
    .on_store = nullptr,
};
