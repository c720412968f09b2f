// Editing the current text field: slot movement, overtype and insert,
// deletion, and the hooks that bind a text field to a caller's string.
//
// The window's cur_slot is a cursor position in the field's value (see
// image/field.h). In a wide field the view follows the cursor, so that the
// cursor is always on one of the field's slots and never under a mark; a key
// that would write past the capacity, or insert into a full value, changes
// nothing and sounds a short tone (drv_tone). A wide field shows the start of
// its value while it is not current. Ordinary fields behave as they always did:
// a key on the last slot overwrites it.
#pragma once
#include <cstdint>

#include "window/hooks.h"
#include "window/window.h"

// Cursor shape from before the current text field was entered.
extern std::int16_t win_saved_shape;

// Moves the edit cursor to slot (-1: no slot) without a range check; a wide
// field's view scrolls to it and the field is repainted.
void win_set_slot(Window *window, std::int16_t slot);
void win_goto_slot(Window *window, std::int16_t slot);
// 1 when the cursor moved.
int win_prev_slot(Window *window);
int win_next_slot(Window *window);
// Writes ch at the edit cursor in the current field's attribute.
void win_echo_char(Window *window, char ch);
// Returns the character that was in the slot (0 past the value's end, or when
// a wide field refuses the character).
char win_overtype_char(Window *window, char ch);
// Returns the character pushed off the end of the field (0 none; a wide field
// refuses the character instead of pushing one off).
char win_insert_char(Window *window, char ch);
// Returns the deleted character (0 none).
char win_delete_char(Window *window);

void win_text_enter(Window *window);
std::int16_t win_text_leave(Window *window);
void win_text_key(Window *window);
void win_text_load(Window *window, std::int16_t index);
void win_text_store(Window *window, std::int16_t index);

extern const FieldHooks win_text_hooks;
