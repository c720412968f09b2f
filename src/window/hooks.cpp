// Calling a field's hooks and the help procedure; a missing hook does nothing
// or answers its default.
#include "window/hooks.h"

#include "image/field.h"
#include "image/image.h"

namespace {

HelpProc g_help_proc = nullptr;

// The field's hook table; a field without one has all hooks null.
const FieldHooks *hooks_of(const Window *window, std::int16_t index)
{
    const Field *field = img_field(window->image, index);
    return field ? field->hooks : nullptr;
}

}  // namespace

void win_set_help_proc(HelpProc proc) { g_help_proc = proc; }

int win_call_help(std::int16_t context, std::int16_t item) { return g_help_proc ? g_help_proc(context, item) : 0; }

void win_call_enter(Window *window, std::int16_t index)
{
    const FieldHooks *hooks = hooks_of(window, index);
    if (hooks && hooks->on_enter)
        hooks->on_enter(window);
}

std::int16_t win_call_leave(Window *window, std::int16_t index)
{
    const FieldHooks *hooks = hooks_of(window, index);
    return hooks && hooks->on_leave ? hooks->on_leave(window) : 1;
}

void win_call_key(Window *window, std::int16_t index)
{
    const FieldHooks *hooks = hooks_of(window, index);
    if (hooks && hooks->on_key)
        hooks->on_key(window);
    else
        window->flags |= WIN_DONE;
}

void win_call_load(Window *window, std::int16_t index)
{
    const FieldHooks *hooks = hooks_of(window, index);
    if (hooks && hooks->on_load)
        hooks->on_load(window, index);
}

void win_call_store(Window *window, std::int16_t index)
{
    const FieldHooks *hooks = hooks_of(window, index);
    if (hooks && hooks->on_store)
        hooks->on_store(window, index);
}
