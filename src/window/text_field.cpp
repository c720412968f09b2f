// Text field editing: slot movement, overtype and insert (by the keyboard's
// insert state), deletion, and the hooks binding a field to a caller's string.
#include "window/text_field.h"

#include <cstring>

#include "display/driver.h"
#include "display/fatal.h"
#include "display/screen.h"
#include "platform/pc/keys.h"
#include "support/mem.h"
#include "window/border.h"
#include "window/edit.h"
#include "window/view.h"

std::int16_t win_saved_shape = 0;

namespace {

constexpr int INSERT_STATE = 0x80;  // shift-state bit of the Insert toggle
constexpr std::int16_t WORK_SIZE = 82;
// The tone of a refused key: about 1000 Hz for 5 hundredths of a second.
constexpr std::uint16_t REFUSE_DIVISOR = 1193;
constexpr std::uint16_t REFUSE_TICKS = 5;

bool insert_on() { return (drv_shift_state() & INSERT_STATE) != 0; }

void shape_from_insert_state() { drv_set_cursor_shape(insert_on() ? CURSOR_LOWER_HALF : CURSOR_UNDERLINE); }

Field *current_field(const Window *window) { return img_field(window->image, window->cur_field); }

// A wide field never loses a character: it refuses a key on the position after
// its last character, and an insertion into a full value.
bool refuses(const Field *field, std::int16_t slot, bool insert)
{
    if (!fld_is_wide(field))
        return false;
    std::int16_t len = static_cast<std::int16_t>(std::strlen(field->value));
    return slot >= field->capacity || (insert && slot < len && len >= field->capacity);
}

void refuse() { drv_tone(REFUSE_DIVISOR, REFUSE_TICKS); }

// Screen column of cursor position slot, on the slot that shows it.
std::int16_t slot_column(const Window *window, const Field *field, std::int16_t slot)
{
    std::int16_t offset = field->slot_offsets[slot - field->view_start];
    return static_cast<std::int16_t>(field->col + window->left + offset - window->scroll_col);
}

// After an edit that may have moved text in or out of view, a wide field's
// view follows the cursor again, and the cursor goes to the slot showing it.
void follow_cursor(Window *window, Field *field)
{
    if (window->cur_slot < 0)
        return;
    fld_scroll_to(field, window->cur_slot);
    window->cursor_col = slot_column(window, field, window->cur_slot);
}

// A working buffer for slot_count characters and a NUL: the local one when it
// is big enough, else one from the allocator (null when memory runs out).
char *work_buffer(char (&local)[WORK_SIZE], std::int16_t slots)
{
    if (slots + 1 <= WORK_SIZE)
        return local;
    return static_cast<char *>(mem_alloc(static_cast<std::size_t>(slots) + 1));
}

void release_work(char (&local)[WORK_SIZE], char *work)
{
    if (work != local)
        mem_free(work);
}

}  // namespace

void win_set_slot(Window *window, std::int16_t slot)
{
    win_require(window, 23);
    if (slot < -1)
        fatal_error(22, 0);
    if (window->image->field_count <= 0)
        fatal_error(23, 0);
    Field *field = current_field(window);
    // A slot past the field has no offset to read; the column then stays, as for -1.
    bool scrolled = false;
    if (slot >= 0 && slot <= fld_last_slot(field)) {
        scrolled = fld_scroll_to(field, slot) != 0;
        window->cursor_col = slot_column(window, field, slot);
    }
    window->cur_slot = slot;
    if (scrolled)
        win_refresh_field(window, window->cur_field);
    win_place_cursor(window);
}

void win_goto_slot(Window *window, std::int16_t slot)
{
    win_require(window, 112);
    if (slot < -1)
        fatal_error(110, 0);
    // Without a current field win_set_slot reports the missing fields.
    const Field *field = current_field(window);
    if (field && slot > fld_last_slot(field))
        fatal_error(111, 0);
    win_set_slot(window, slot);
}

int win_next_slot(Window *window)
{
    win_require(window, 118);
    if (window->cur_slot == -1)
        return 0;
    std::int16_t next = fld_next_slot(current_field(window), window->cur_slot);
    if (next < 0)
        return 0;
    win_set_slot(window, next);
    return 1;
}

int win_prev_slot(Window *window)
{
    win_require(window, 102);
    if (window->cur_slot == -1)
        return 0;
    std::int16_t prev = fld_prev_slot(current_field(window), window->cur_slot);
    if (prev < 0)
        return 0;
    win_set_slot(window, prev);
    return 1;
}

void win_echo_char(Window *window, char ch)
{
    win_require(window, 24);
    if (window->cursor_row >= window->top && window->cursor_row <= window->bottom &&
        window->cursor_col >= window->left && window->cursor_col <= window->right)
        scr_put_cell(window->cursor_row, window->cursor_col, static_cast<std::uint8_t>(ch),
                     win_field_attr(window, window->cur_field));
}

char win_overtype_char(Window *window, char ch)
{
    win_require(window, 123);
    Field *field = current_field(window);
    std::int16_t slot = window->cur_slot;
    if (refuses(field, slot, false)) {
        refuse();
        return 0;
    }
    char old = slot >= 0 && slot < static_cast<std::int16_t>(std::strlen(field->value)) ? field->value[slot] : 0;
    fld_set_char(field, slot, ch);
    win_echo_char(window, ch);
    return old;
}

char win_insert_char(Window *window, char ch)
{
    win_require(window, 130);
    Field *field = current_field(window);
    std::int16_t slot = window->cur_slot;
    // Without a current field fld_set_char reports it.
    std::int16_t len = field ? static_cast<std::int16_t>(std::strlen(field->value)) : 0;
    if (field && refuses(field, slot, true)) {
        refuse();
        return 0;
    }
    if (slot < 0 || slot >= len) {
        fld_set_char(field, slot, ch);
        win_echo_char(window, ch);
        return 0;
    }
    // A wide field edits in place, so that a typed key never waits on the allocator.
    if (fld_is_wide(field)) {
        char pushed = fld_insert_char(field, slot, ch);
        follow_cursor(window, field);
        win_refresh_field(window, window->cur_field);
        return pushed;
    }
    std::int16_t slots = field->slot_count;
    char local[WORK_SIZE];
    char *work = work_buffer(local, slots);
    if (!work)
        return 0;
    char lost = len >= slots ? field->value[slots - 1] : 0;
    std::memcpy(work, field->value, static_cast<std::size_t>(slot));
    work[slot] = ch;
    std::memcpy(work + slot + 1, field->value + slot, static_cast<std::size_t>(len - slot));
    std::int16_t new_len = static_cast<std::int16_t>(len + 1 < slots ? len + 1 : slots);
    work[new_len] = '\0';
    fld_set_value(field, work);
    release_work(local, work);
    win_refresh_field(window, window->cur_field);
    return lost;
}

char win_delete_char(Window *window)
{
    win_require(window, 132);
    Field *field = current_field(window);
    if (!field)
        return 0;
    std::int16_t slot = window->cur_slot;
    std::int16_t len = static_cast<std::int16_t>(std::strlen(field->value));
    if (slot < 0 || slot >= len)
        return 0;
    if (fld_is_wide(field)) {
        char removed = fld_delete_char(field, slot);
        follow_cursor(window, field);
        win_refresh_field(window, window->cur_field);
        return removed;
    }
    char local[WORK_SIZE];
    char *work = work_buffer(local, field->slot_count);
    if (!work)
        return 0;
    char deleted = field->value[slot];
    std::memcpy(work, field->value, static_cast<std::size_t>(slot));
    std::memcpy(work + slot, field->value + slot + 1, static_cast<std::size_t>(len - slot));
    fld_set_value(field, work);
    release_work(local, work);
    win_refresh_field(window, window->cur_field);
    return deleted;
}

void win_text_enter(Window *window)
{
    const Field *field = current_field(window);
    const char *text = fld_get_text(field, 0);
    if (text)
        win_border_message(window, BP_SET_STATUS, 0, text);
    win_saved_shape = drv_get_cursor_shape();
    shape_from_insert_state();
    // A wide field shows its start while it is not current; its view comes back to the cursor.
    if (fld_is_wide(field))
        win_set_slot(window, window->cur_slot);
}

std::int16_t win_text_leave(Window *window)
{
    win_border_message(window, BP_SET_STATUS, 0, nullptr);
    drv_set_cursor_shape(win_saved_shape);
    Field *field = current_field(window);
    if (fld_is_wide(field) && fld_scroll_to(field, 0))
        win_refresh_field(window, window->cur_field);
    return 1;
}

void win_text_key(Window *window)
{
    std::uint16_t key = drv_read_key();
    if (win_help_key(window, key) || win_list_nav_keys(window, key) || win_page_keys(window, key))
        return;
    switch (key) {
    case KEY_RIGHT: win_next_slot(window); return;
    case KEY_LEFT: win_prev_slot(window); return;
    case KEY_BACKSPACE:
        if (win_prev_slot(window))
            win_delete_char(window);
        return;
    case KEY_HOME:
        if (window->cur_slot != -1)
            win_goto_slot(window, fld_first_slot(current_field(window)));
        return;
    case KEY_END:
        if (window->cur_slot != -1) {
            const Field *field = current_field(window);
            std::int16_t end = fld_value_end(field);
            std::int16_t last = fld_last_slot(field);
            win_goto_slot(window, end < last ? end : last);
        }
        return;
    case KEY_INS: shape_from_insert_state(); return;
    case KEY_DEL: win_delete_char(window); return;
    default: break;
    }
    if (key_is_printable(key)) {
        char ch = static_cast<char>(key & 0xFF);
        bool insert = insert_on();
        if (refuses(current_field(window), window->cur_slot, insert)) {
            refuse();
            return;
        }
        if (insert)
            win_insert_char(window, ch);
        else
            win_overtype_char(window, ch);
        win_next_slot(window);
    }
}

void win_text_load(Window *window, std::int16_t index)
{
    Field *field = img_field(window->image, index);
    if (field && field->bound_string)
        fld_set_value(field, field->bound_string);
}

void win_text_store(Window *window, std::int16_t index)
{
    const Field *field = img_field(window->image, index);
    if (field && field->bound_string)
        std::memcpy(field->bound_string, field->value, std::strlen(field->value) + 1);
}

const FieldHooks win_text_hooks = {
    .on_enter = win_text_enter,
    .on_leave = win_text_leave,
    .on_key = win_text_key,
    .on_load = win_text_load,
    .on_store = win_text_store,
};
