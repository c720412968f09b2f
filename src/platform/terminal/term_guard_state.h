// What the terminal's way back (term_guard.cpp) and the signal handlers
// (term_signals.cpp) share; nothing else includes it.
#pragma once
#include <csignal>

namespace term_guard_state {

struct Shared {
    volatile sig_atomic_t active;           // the terminal is ours and must be given back
    volatile sig_atomic_t events;           // the pending TERM_EVENT_ bits
    volatile sig_atomic_t in_output;        // inside term_guard_output_begin and _end
    volatile sig_atomic_t deferred_signal;  // an ending signal that came meanwhile
};
extern Shared shared;

// Empties mask, then adds every signal that ends the process (the crash
// signals aside) to it.
void block_ending_signals(sigset_t *mask);
// Calls the term_guard_set_cleanup procedure, if there is one.
void run_cleanup();
// Puts back the actions term_guard_install_signals replaced (the crash
// handlers stay while a crash exit line is set).
void remove_signals();

}  // namespace term_guard_state
