// Placement shared by every dialog (sizing the viewport, sending the title,
// putting the frame on the screen, centred where asked), and the steps the
// message box and the status pop-up have in common.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/image.h"
#include "window/border.h"
#include "window/window.h"

constexpr std::int16_t DLG_AUTO = -1;
constexpr std::int16_t DLG_DEFAULT_HEIGHT = 10;
constexpr std::int16_t DLG_DEFAULT_WIDTH = 20;
// dlg_place's result when memory ran out for the title.
constexpr std::int16_t DLG_NO_ROOM = -1;
// Ends a text or title cut short to keep a dialog on the screen.
constexpr char DLG_CUT_MARK = '~';
// The longest title a dialog shows; a longer one is cut.
constexpr std::size_t DLG_TITLE_MAX = 300;

// A negative row or column centres the frame on that axis; a height or width
// not above 0 keeps the viewport's size, cut to the defaults. A title that
// would push the frame's bottom off the screen is cut (DLG_CUT_MARK).
// Returns the result of win_move: 1 when the frame lies inside the screen;
// DLG_NO_ROOM, the window not moved, when the border could not take the title.
std::int16_t dlg_place(Window *w, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                       const char *title);

// A new unfinished image holding text as markup in attr, wrapped at width (at
// DLG_DEFAULT_WIDTH when width is not above 0) and cut after max_lines lines
// (DLG_CUT_MARK); null when memory runs out, the text not all painted.
Image *dlg_text_image(const char *text, std::int16_t width, std::uint8_t attr, std::int16_t max_lines);
// The lines of text a pop-up of that height argument shows: its rows (the
// default height when not above 0) within the screen, less the empty last row
// that a text ending in a line feed gives.
std::int16_t dlg_text_lines(const char *text, std::int16_t height);

// Opens a window on the finished image in attr with proc's border, places it,
// saves the screen under it, hides the cursor and shows it. Returns null, with
// nothing shown and the image left to the caller, when memory runs out (for
// the window, its border or the saved area).
Window *dlg_show_popup(Image *image, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                       std::uint8_t attr, BorderProc proc);
