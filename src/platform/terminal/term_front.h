// The terminal front end's own state and the helpers every part of it uses,
// below its drawing, input, events and lifecycle (term_front.cpp). Not for
// use outside platform/terminal.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/terminal/term_colour.h"
#include "platform/terminal/term_keys.h"
#include "platform/terminal/term_quirks.h"

// Where the front end is in its life. Every way out asks this one value.
enum class TermLife : std::uint8_t {
    NEW,         // nothing done yet
    CHECKING,    // term_require_terminal holds standard error while curses looks TERM up
    CHECKED,     // the terminal is usable and not held (also after term_stop)
    SETTING_UP,  // term_start holds the terminal while curses is set up
    RUNNING,     // attached to the PC, the screen up
    BROKEN,      // curses ended the process: only the prepared way out is left
};

constexpr int TERM_INPUT_MAX = 256;

struct TermFront {
    TermLife life = TermLife::NEW;
    bool utf8;
    int in_fd;   // where keys come from (standard input)
    int out_fd;  // curses' own copy of the terminal on standard output
    FILE *out;
    TermPalette palette;
    TermKeys keys;
    int esc_delay_ms;
    TermShapeWay shape_way;
    char shape_reset[64];  // puts the terminal's own cursor shape back
    bool shape_sent;       // the program has set the cursor's shape: the way out resets it
    bool acs_arrows;       // the line-drawing set's arrows are arrows
    std::uint8_t input[TERM_INPUT_MAX];
    int input_length;
    long long last_byte_us;
    int wake[2] = {-1, -1};  // the signal handlers' wake-up pipe
    bool shadow_valid;
    int shadow_rows;
    int shadow_columns;
    int cursor_visible;  // -1 unknown, 0 hidden, 1 shown
    int cursor_at;       // shape, row and column of the cursor last drawn; -1 unknown
    int cursor_style;    // the Ss parameter last sent, -1 unknown
    bool speaker_on;
};

extern TermFront term_front;

// Whether the terminal is the front end's to give back.
inline bool term_front_holding() { return term_front.life != TermLife::NEW && term_front.life != TermLife::CHECKED; }

long long term_front_now_us();
// Writes to the terminal, past curses.
void term_front_write(const char *data, int length);
// Prepares the way out for the terminal's present size (term_guard_set_reset).
void term_front_prepare_reset();
// Puts the terminal in the program's input modes.
void term_front_program_modes();
