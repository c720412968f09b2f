// The status pop-up: a text that stays on the screen while the program works
// under it. There is at most one at a time.
#pragma once
#include <cstdint>

#include "window/border.h"

// Removes the pop-up that is up (its screen area comes back), then, when text
// is given, shows a new one and returns at once. Shows nothing when memory
// runs out.
void dlg_status(const char *text, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                std::uint8_t attr, BorderProc proc);
