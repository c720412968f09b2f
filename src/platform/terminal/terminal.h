// The production front end: the emulated PC's screen in the user's terminal
// (ncursesw), the terminal's keys in its keyboard queue, the terminal given
// back as it was on every way out.
#pragma once
#include <cstddef>

constexpr int TERM_EXIT_NO_TERMINAL = 2;
// The reason given when memory ran out while the terminal was looked up or set up.
inline constexpr const char TERM_NO_MEMORY[] = "out of memory while setting up the terminal";

// Null when in_fd and out_fd are a terminal that term_name describes well
// enough for a full screen; otherwise the reason, written into buf, or
// TERM_NO_MEMORY itself.
const char *term_unusable_reason(int in_fd, int out_fd, const char *term_name, char *buf, std::size_t size);
// Without a usable terminal on standard input and output: one line on
// standard error and exit status TERM_EXIT_NO_TERMINAL.
void term_require_terminal();
// Takes the terminal over (after term_require_terminal) and attaches the
// front end to the emulated PC. Output to standard output and error is held
// until the terminal is given back.
void term_start();
// Shows the emulated screen once more, then gives the terminal back and
// writes out the held output. Runs at exit by itself; later calls do nothing.
void term_stop();
