// Editing the current text field: slot movement, overtype and insert,
// deletion, and the hooks that bind a text field to a caller's string.
#pragma once
#include <cstdint>

#include "window/hooks.h"
#include "window/window.h"

// Cursor shape from before the current text field was entered.
extern std::int16_t win_saved_shape;

// Moves the edit cursor to slot (-1: no slot) without a range check.
void win_set_slot(Window *window, std::int16_t slot);
void win_goto_slot(Window *window, std::int16_t slot);
// 1 when the cursor moved.
int win_prev_slot(Window *window);
int win_next_slot(Window *window);
// Writes ch at the edit cursor in the current field's attribute.
void win_echo_char(Window *window, char ch);
// Returns the character that was in the slot (0 past the value's end).
char win_overtype_char(Window *window, char ch);
// Returns the character pushed off the end of the field (0 none).
char win_insert_char(Window *window, char ch);
// Returns the deleted character (0 none).
char win_delete_char(Window *window);

void win_text_enter(Window *window);
std::int16_t win_text_leave(Window *window);
void win_text_key(Window *window);
void win_text_load(Window *window, std::int16_t index);
void win_text_store(Window *window, std::int16_t index);

extern const FieldHooks win_text_hooks;
