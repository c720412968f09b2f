// The form editor: the edit loop, moving between fields, hotkeys, the shared
// key handlers and the menu hook sets.
#pragma once
#include <cstdint>

#include "platform/pc/keys.h"
#include "window/hooks.h"
#include "window/window.h"

// Runs the form until a key handler declares it done; returns the window's result.
std::int16_t win_edit(Window *window);

std::int16_t win_first_field(Window *window);
std::int16_t win_last_field(Window *window);
std::int16_t win_next_field(Window *window);
std::int16_t win_prev_field(Window *window);
std::int16_t win_goto_field(Window *window, std::int16_t index);
// direction: 0 up, 1 down, 2 right, 3 left.
std::int16_t win_move_field(Window *window, std::int16_t direction);
// The next label field, after the current one and wrapping, whose first letter or digit is key's; -1 none.
std::int16_t win_find_hotkey(Window *window, std::uint16_t key);

// Shared key handlers: 1 when the key was handled.
int win_list_nav_keys(Window *window, std::uint16_t key);
int win_grid_nav_keys(Window *window, std::uint16_t key);
int win_page_keys(Window *window, std::uint16_t key);
int win_help_key(Window *window, std::uint16_t key);

// Menu hooks.
void win_menu_enter(Window *window);
std::int16_t win_menu_leave(Window *window);
void win_list_key(Window *window);
void win_grid_key(Window *window);

extern const FieldHooks win_list_hooks;
extern const FieldHooks win_grid_hooks;
