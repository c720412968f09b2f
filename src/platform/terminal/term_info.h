// The few terminfo services the front end needs, kept apart because the
// terminfo header defines capability names (lines, columns, ...) as macros.
#pragma once

// Looks name up for fd: 1 when it describes a terminal that can address the
// cursor, 0 when it cannot, -1 when there is no such terminal type, -2 when
// memory ran out while looking.
int term_info_check(const char *name, int fd);
// The current terminal's string capability cap as stored, null when it has none.
const char *term_info_get(const char *cap);
// The current terminal's string capability cap expanded with up to two
// parameters, padding included, into out (NUL-terminated); its length, or 0
// when the terminal lacks it or it does not fit.
int term_info_string(const char *cap, int p1, int p2, char *out, int size);
// The same for the way out, for a terminal of rows lines: attributes and the
// terminal's own colours, scrolling region, a clear screen with the cursor
// top-left (or, where the terminal cannot clear, the cursor to the bottom
// line), normal cursor, shape_reset as it is, the keypad's normal mode, and
// the end of the alternate screen last, so that the clear stays where that
// end is ignored or absent.
int term_info_reset(int rows, const char *shape_reset, char *out, int size);
