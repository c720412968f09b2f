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

// Ss where the entry has it; DECSCUSR for urxvt (by TERM), inside tmux
// (tmux_env, the value of $TMUX, set and not empty, whatever TERM says) and
// for xterm-compatible TERMs; otherwise NONE.
TermShapeWay term_quirks_shape_way(const char *term_name, const char *tmux_env, bool entry_has_ss);

// Whether the arrows of the terminal's line-drawing set are known to be
// arrows. Elsewhere (tmux and GNU screen show them as '-' and '.') the
// plain '^', 'v', '<' and '>' stand in.
bool term_quirks_acs_arrows(const char *term_name);
