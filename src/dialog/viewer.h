// The text viewer: a pop-up the user scrolls over a text of any length and
// leaves with Esc. Its window is made on the first call and kept for the rest
// of the program; every later call shows a new text in it.
#pragma once
#include <cstdint>

#include "window/border.h"

// text is a NUL-terminated string of lines separated by line feeds; it is
// copied, so the caller may release it afterwards. proc is used only when the
// window is made: later calls keep the border they find. Shows nothing when
// memory runs out.
void dlg_view_text(const char *title, const char *text, std::int16_t row, std::int16_t col, std::int16_t height,
                   std::int16_t width, std::uint8_t attr, std::int16_t help_context, BorderProc proc);
