// The headless front end of the emulated PC, for tests: a script of keys, a
// settable clock, and the screen read back as text and attributes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/pc/pc.h"

// Powers the PC on afresh with the headless front end attached, an empty key
// script and the clock at 12:00:00.00. The display driver above the machine
// is left as it is; a test puts that back to its start itself.
void headless_start(PcAdapter adapter = PcAdapter::VGA);
// Appends PC key codes to the script. Script keys reach the keyboard one at a
// time, when the program waits for a key; a key-ready poll sees only keys
// already queued (pc_push_key queues type-ahead directly). A wait with the
// script used up prints the screen to stderr and aborts.
void headless_keys(std::initializer_list<std::uint16_t> codes);
// Appends printable ASCII with its PC scan codes; '\r' is Enter, '\x1b' Esc,
// '\t' Tab and '\b' Backspace.
void headless_type(const char *text);
int headless_keys_left();
// The clock reads this time next, and advances by one hundredth on every reading.
void headless_set_time(int hour, int minute, int second, int hundredths);

// The screen as the machine holds it (empty outside the screen or in a mode
// without a text buffer).
std::string headless_row(int row);           // character bytes (CP437), one per column
std::vector<std::string> headless_screen();  // every row
std::uint8_t headless_char(int row, int col);
std::uint8_t headless_attr(int row, int col);
std::string headless_attrs(int row);       // attribute bytes, one per column
void headless_cursor(int *row, int *col);  // BIOS cursor position, page 0
int headless_cursor_shape();               // BIOS start and end scan lines, (start << 8) | end

// One present of the machine: what a user would have seen on the terminal at
// that moment (the terminal front end shows the screen at the same points).
struct HeadlessFrame {
    std::vector<std::string> rows;   // as headless_screen
    std::vector<std::string> attrs;  // as headless_attrs, one per row
    int cursor_row, cursor_col;
    int cursor_shape;  // as headless_cursor_shape
};
// Every present since headless_start or headless_forget_presents, oldest
// first. Only the last HEADLESS_PRESENTS_KEPT are kept; headless_presents_made
// counts them all.
constexpr std::size_t HEADLESS_PRESENTS_KEPT = 4096;
const std::deque<HeadlessFrame> &headless_presents();
unsigned long headless_presents_made();
void headless_forget_presents();
