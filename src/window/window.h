// Window: a view of one image on the screen (viewport, scroll offsets, current
// field and slot, attributes, border, edit state) and its placement operations.
#pragma once
#include <cstdint>

#include "image/image.h"

struct WindowBorder;

constexpr std::uint16_t WIN_DONE = 0x0001;                                     // the edit loop ends when set
constexpr std::uint16_t WIN_EDITING = 0x0002;                                  // the edit loop is running
constexpr std::int16_t WIN_CLOSED_MARKER = static_cast<std::int16_t>(0xEB08);  // cur_field of a closed window

// Navigation results.
constexpr std::int16_t WIN_CHANGED = 22;
constexpr std::int16_t WIN_UNCHANGED = 1;
constexpr std::int16_t WIN_REFUSED = 0;

struct Window {
    std::int16_t cur_field;   // -1 when the image has no fields
    std::int16_t cur_slot;    // cursor position in the current field's value, -1 = no slot (see image/field.h)
    std::int16_t cursor_row;  // screen position of the edit cursor
    std::int16_t cursor_col;
    std::int16_t scroll_row;  // image row on the viewport's top row
    std::int16_t scroll_col;  // image column in the viewport's left column
    std::uint16_t flags;      // WIN_DONE, WIN_EDITING
    std::int16_t saved_row;   // cursor saved when the edit loop starts
    std::int16_t saved_col;
    std::int16_t saved_shape;
    Image *image;              // not owned
    std::int16_t field_count;  // the image's field_count at open
    std::int16_t left;         // viewport, inclusive screen coordinates
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;
    std::uint8_t back_attr;     // fills uncovered areas; given to the border at attach time
    std::uint8_t field_attr;    // fields that are not current
    std::uint8_t current_attr;  // the current field while the edit loop runs
    WindowBorder *border;       // owned; null = none
    std::int16_t result;        // what win_edit returns
    std::int16_t help_context;  // handed to the help procedure on F1
};

// New window at the top-left corner showing image, or null when memory runs out.
Window *win_open(Image *image);
void win_close(Window *window);
// 1 valid, 0 invalid; a closed window raises fatal 124.
int win_is_valid(const Window *window);
// Validity check for operations: fatal code when the window is invalid.
void win_require(const Window *window, std::int16_t code);
void win_set_attributes(Window *window, std::uint8_t field_attr, std::uint8_t back_attr, std::uint8_t current_attr);
// Puts the frame's outer top-left corner at (row, col); 1 when the frame fits on the screen.
int win_move(Window *window, std::int16_t row, std::int16_t col);
void win_set_height(Window *window, std::int16_t rows);
void win_set_width(Window *window, std::int16_t cols);
void win_get_viewport(const Window *window, std::int16_t *top, std::int16_t *left, std::int16_t *bottom,
                      std::int16_t *right);
// The viewport grown by the border's margins.
void win_get_frame_rect(const Window *window, std::int16_t *top, std::int16_t *left, std::int16_t *bottom,
                        std::int16_t *right);
std::int16_t win_frame_width(const Window *window);
std::int16_t win_frame_height(const Window *window);
// Saves the screen under the frame (clipped to the screen) on the saved-rectangle stack.
int win_save_under(Window *window);
void win_restore_under(Window *window);
// Replaces the image's lines (as img_load_text), scrolls home and resizes the viewport to them.
void win_load_text(Window *window, char *text, std::uint8_t *attrs, char **old_text, std::uint8_t **old_attrs);

// Recomputes cursor_row and cursor_col from the current field and slot.
void win_update_cursor(Window *window);
