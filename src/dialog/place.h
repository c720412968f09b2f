// Placement shared by every dialog (sizing the viewport, sending the title,
// putting the frame on the screen, centred where asked), and the steps the
// message box and the status pop-up have in common.
#pragma once
#include <cstdint>

#include "image/image.h"
#include "window/border.h"
#include "window/window.h"

constexpr std::int16_t DLG_AUTO = -1;
constexpr std::int16_t DLG_DEFAULT_HEIGHT = 10;
constexpr std::int16_t DLG_DEFAULT_WIDTH = 20;

// A negative row or column centres the frame on that axis; a height or width
// not above 0 keeps the viewport's size, cut to the defaults. Returns the
// result of win_move: 1 when the frame lies inside the screen.
std::int16_t dlg_place(Window *w, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                       const char *title);

// A new unfinished image holding text as markup in attr, wrapped at width (at
// DLG_DEFAULT_WIDTH when width is not above 0); null when memory runs out.
Image *dlg_text_image(const char *text, std::int16_t width, std::uint8_t attr);

// Opens a window on the finished image in attr with proc's border, places it,
// saves the screen under it, hides the cursor and shows it. Returns null, with
// nothing shown and the image left to the caller, when memory runs out.
Window *dlg_show_popup(Image *image, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                       std::uint8_t attr, BorderProc proc);
