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
// Puts text in the place of the text of the pop-up that is up, its frame
// and size kept (the frame is not drawn again, so it does not animate): the
// text is wrapped at the pop-up's width and cut to its lines. Returns 0, the
// old text kept, when no pop-up is up or memory runs out.
int dlg_status_text(const char *text);
