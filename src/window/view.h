// Showing a window, painting its fields, the edit cursor, and scrolling and
// paging the view over the image.
#pragma once
#include <cstdint>

#include "window/window.h"

// Each flag nonzero: call the on_load hooks, draw the border, the lines, the fields.
void win_show(Window *window, int load, int border, int lines, int fields);
// Paints the fields lying in the screen rectangle (rows top .. bottom, columns left .. right).
void win_draw_fields_in(Window *window, std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right);
void win_paint_field(Window *window, std::int16_t index);
// Repaints the field if it is visible, then places the cursor.
void win_refresh_field(Window *window, std::int16_t index);
// Puts the hardware cursor on the edit cursor while editing, or hides it below the screen.
void win_place_cursor(Window *window);
void win_set_field(Window *window, std::int16_t index);
// Moves the view by rows and cols over the image, with a hardware scroll for vertical moves.
void win_scroll(Window *window, std::int16_t rows, std::int16_t cols);
// Scrolls just enough to show the field.
void win_reveal_field(Window *window, std::int16_t index);
std::int16_t win_page_down(Window *window);
std::int16_t win_page_up(Window *window);
std::int16_t win_scroll_down(Window *window, std::int16_t count);
std::int16_t win_scroll_up(Window *window, std::int16_t count);
std::int16_t win_scroll_left(Window *window, std::int16_t count);
std::int16_t win_scroll_right(Window *window, std::int16_t count);

// The attribute field index is painted with, by whether it is current while editing.
std::uint8_t win_field_attr(const Window *window, std::int16_t index);
