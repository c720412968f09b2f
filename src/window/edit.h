// The form editor: field hook tables and their callers, the edit loop, moving
// between fields, hotkeys, the shared key handlers and the menu hook sets.
#pragma once
#include <cstdint>

#include "platform/pc/keys.h"
#include "window/window.h"

// Hooks of a field; any entry may be null.
struct FieldHooks {
    void (*on_enter)(Window *window);
    std::int16_t (*on_leave)(Window *window);  // 0 = the field may not be left
    void (*on_key)(Window *window);            // reads and handles one key
    void (*on_load)(Window *window, std::int16_t index);
    void (*on_store)(Window *window, std::int16_t index);
};

// The system-wide help procedure: proc(help context, item number).
using HelpProc = int (*)(std::int16_t context, std::int16_t item);
void win_set_help_proc(HelpProc proc);
// The help procedure's result, or 0 when none is installed.
int win_call_help(std::int16_t context, std::int16_t item);

// Call one hook of field index; a field without a hook table has all hooks null.
void win_call_enter(Window *window, std::int16_t index);
std::int16_t win_call_leave(Window *window, std::int16_t index);  // a missing hook counts as 1
void win_call_key(Window *window, std::int16_t index);            // a missing hook sets WIN_DONE
void win_call_load(Window *window, std::int16_t index);
void win_call_store(Window *window, std::int16_t index);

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
