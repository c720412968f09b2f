// The procedures callers hand to windows, and their callers: a field's hook
// table, and the system-wide help procedure.
#pragma once
#include <cstdint>

#include "window/window.h"

// Hooks of a field; any entry may be null.
struct FieldHooks {
    void (*on_enter)(Window *window);
    std::int16_t (*on_leave)(Window *window);  // 0 = the field may not be left
    void (*on_key)(Window *window);            // reads and handles one key
    void (*on_load)(Window *window, std::int16_t index);
    void (*on_store)(Window *window, std::int16_t index);
};

// Call one hook of field index; a field without a hook table has all hooks null.
void win_call_enter(Window *window, std::int16_t index);
std::int16_t win_call_leave(Window *window, std::int16_t index);  // a missing hook counts as 1
void win_call_key(Window *window, std::int16_t index);            // a missing hook sets WIN_DONE
void win_call_load(Window *window, std::int16_t index);
void win_call_store(Window *window, std::int16_t index);

// The system-wide help procedure: proc(help context, item number).
using HelpProc = int (*)(std::int16_t context, std::int16_t item);
void win_set_help_proc(HelpProc proc);
// The help procedure's result, or 0 when none is installed.
int win_call_help(std::int16_t context, std::int16_t item);
