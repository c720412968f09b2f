// The message box: a text in a framed pop-up that waits for Esc.
#pragma once
#include <cstdint>

#include "window/border.h"

// Shows text (markup, wrapped at width or at 20 columns) with "Press ESC"
// under it and returns once Esc is pressed, the screen restored. Shows
// nothing and returns at once when memory runs out.
void dlg_message(const char *text, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                 std::uint8_t attr, BorderProc proc);
