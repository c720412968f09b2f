// Border procedures: the record a window keeps for its border, the messages a
// procedure receives, and the four procedures of the library.
#pragma once
#include <cstdint>

#include "window/window.h"

// Called as proc(window, message, value, text); nonzero is success.
using BorderProc = std::int16_t (*)(Window *window, std::int16_t message, std::int16_t value, const char *text);

constexpr std::int16_t BP_INIT = 1;
constexpr std::int16_t BP_DESTROY = 2;
constexpr std::int16_t BP_DRAW = 3;
constexpr std::int16_t BP_SET_ATTR = 4;
constexpr std::int16_t BP_SET_HEIGHT = 5;
constexpr std::int16_t BP_SET_WIDTH = 6;
constexpr std::int16_t BP_SCROLLED = 7;
constexpr std::int16_t BP_SET_TITLE = 20;
constexpr std::int16_t BP_SET_STATUS = 21;

struct WindowBorder {
    BorderProc proc;
    std::int16_t left_margin;    // <= 0
    std::int16_t top_margin;     // <= 0
    std::int16_t right_margin;   // >= 0
    std::int16_t bottom_margin;  // >= 0
    std::uint8_t attr;           // what the procedure draws with
    void *data;                  // the procedure's private data
};

// Replaces the window's border by a new one run by proc (null: no border).
WindowBorder *win_set_border(Window *window, BorderProc proc);
WindowBorder *win_attach_border(Window *window, BorderProc proc);
void win_detach_border(Window *window);
// The procedure's result, or -1 when the window has no border.
std::int16_t win_border_message(Window *window, std::int16_t message, std::int16_t value, const char *text);
void win_border_margins(WindowBorder *border, std::int16_t top, std::int16_t left, std::int16_t bottom,
                        std::int16_t right);
// Writes the newline-separated lines of text from (row, col) down, each filled with blanks to width.
void win_write_lines(std::int16_t row, std::int16_t col, const char *text, std::uint8_t attr, std::int16_t width);

std::int16_t win_double_frame(Window *window, std::int16_t message, std::int16_t value, const char *text);
std::int16_t win_exploding_frame(Window *window, std::int16_t message, std::int16_t value, const char *text);
std::int16_t win_status_line(Window *window, std::int16_t message, std::int16_t value, const char *text);
std::int16_t win_titled_frame(Window *window, std::int16_t message, std::int16_t value, const char *text);
