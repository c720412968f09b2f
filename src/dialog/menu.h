// The selection menu: a vertical list of fixed items under a title, with a
// highlight the user moves and chooses with.
#pragma once
#include <cstdint>

#include "window/border.h"

// items is ended by a null entry. Returns the number of the chosen item (1 for
// the first), or 0 for Esc, an empty table or a lack of memory. The screen
// under the menu is restored before it returns.
std::int16_t dlg_menu(const char *title, const char *const *items, std::int16_t row, std::int16_t col,
                      std::int16_t height, std::int16_t width, std::uint8_t attr, std::int16_t help_context,
                      BorderProc proc);
// As dlg_menu, with the highlight on item first (1 for the first item) as the
// menu comes up; a number out of range starts on the first item.
std::int16_t dlg_menu_from(std::int16_t first, const char *title, const char *const *items, std::int16_t row,
                           std::int16_t col, std::int16_t height, std::int16_t width, std::uint8_t attr,
                           std::int16_t help_context, BorderProc proc);
