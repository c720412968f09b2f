// What some terminals do beyond what their terminfo entries say, decided
// from TERM and the environment.
#pragma once
#include <cstdint>

// How the cursor's shape is set.
enum class TermShapeWay : std::uint8_t {
    NONE,      // not at all: nothing says the terminal would understand it
    TERMINFO,  // the entry's own Ss and Se
    DECSCUSR,  // ESC [ n SP q, for a terminal known to honour it without saying so
};

// The multiplexers BRAXOL may run inside, as their environment variables
// say: each passes DECSCUSR on, whatever TERM says.
struct TermMultiplexer {
    const char *tmux;  // $TMUX
    const char *sty;   // $STY (GNU screen)
};

// Ss where the entry has it; DECSCUSR inside tmux or GNU screen (a variable
// of multiplexer set and not empty) and for the families known to honour it
// (xterm, urxvt); otherwise NONE.
TermShapeWay term_quirks_shape_way(const char *term_name, TermMultiplexer multiplexer, bool entry_has_ss);

// The DECSCUSR sequence that gives back the terminal's own cursor shape,
// for an entry without Se: inside tmux its default (ESC [0 q, which tmux
// answers by its own setting); inside GNU screen, which passes it on to the
// terminal outside, and for xterm and urxvt, which take ESC [0 q as a
// blinking block, the steady block those start with; else ESC [0 q.
const char *term_quirks_shape_reset(const char *term_name, TermMultiplexer multiplexer);

// Whether the arrows of the terminal's line-drawing set are known to be
// arrows. Elsewhere (tmux and GNU screen show them as '-' and '.') the
// plain '^', 'v', '<' and '>' stand in.
bool term_quirks_acs_arrows(const char *term_name);
