// Terminfo lookups and string expansion for the terminal front end.
#include "platform/terminal/term_info.h"

#include <cerrno>

#include <curses.h>
#include <term.h>

namespace {

char *collect_at;
int collect_left;
bool collect_full;

int collect(int c)
{
    if (collect_left <= 1) {
        collect_full = true;
        return c;
    }
    *collect_at++ = static_cast<char>(c);
    --collect_left;
    return c;
}

// tigetstr and the capability variables hold null for a capability the
// terminal lacks, and -1 for a name that is no string capability.
bool present(const char *s)
{
    return s != nullptr && s != reinterpret_cast<const char *>(-1);  // NOLINT(performance-no-int-to-ptr): curses' mark
}

// Appends the expanded string s to out; false when it does not fit.
bool append(const char *s, char *out, int size, int *length)
{
    if (!present(s))
        return true;
    collect_at = out + *length;
    collect_left = size - *length;
    collect_full = false;
    tputs(s, 1, collect);
    *collect_at = '\0';
    *length = static_cast<int>(collect_at - out);
    return !collect_full;
}

}  // namespace

int term_info_check(const char *name, int fd)
{
    // Curses reports a failed allocation while reading the entry as a type
    // it cannot find, errno often overwritten since: a type that is not found
    // is looked for once more.
    int err = 0;
    for (int attempt = 0;; ++attempt) {
        errno = 0;
        if (setupterm(name, fd, &err) == OK && err == 1)
            break;
        if (errno == ENOMEM)
            return -2;
        if (attempt == 1)
            return -1;
    }
    int usable = present(cursor_address) ? 1 : 0;
    del_curterm(cur_term);
    return usable;
}

const char *term_info_get(const char *cap)
{
    const char *s = tigetstr(cap);
    return present(s) ? s : nullptr;
}

int term_info_string(const char *cap, int p1, int p2, char *out, int size)
{
    const char *s = term_info_get(cap);
    if (s == nullptr || size <= 0)
        return 0;
    int length = 0;
    if (!append(tiparm(s, p1, p2), out, size, &length))
        return 0;
    return length;
}

int term_info_reset(int rows, const char *shape_reset, char *out, int size)
{
    int length = 0;
    if (size <= 1)
        return 0;
    out[0] = '\x18';  // CAN: ends a control sequence that a signal interrupted
    length = 1;
    append(exit_attribute_mode, out, size, &length);
    append(orig_pair, out, size, &length);
    if (present(change_scroll_region))
        append(tiparm(change_scroll_region, 0, rows - 1), out, size, &length);
    if (present(clear_screen))
        append(clear_screen, out, size, &length);
    else if (present(cursor_address))
        append(tiparm(cursor_address, rows - 1, 0), out, size, &length);
    append(cursor_normal, out, size, &length);
    append(shape_reset, out, size, &length);
    append(keypad_local, out, size, &length);
    append(exit_ca_mode, out, size, &length);
    return length;
}
