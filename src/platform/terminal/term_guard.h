// Giving the terminal back: the saved terminal modes, the reset string sent
// on every way out, the standard streams held while the screen is up, and
// the signal handlers that restore before the process ends or stops.
#pragma once
#include <csignal>

// Events the signal handlers leave for the front end (term_guard_take_events).
constexpr int TERM_EVENT_RESIZE = 1;    // SIGWINCH
constexpr int TERM_EVENT_SUSPEND = 2;   // SIGTSTP (Ctrl-Z)
constexpr int TERM_EVENT_CONTINUE = 4;  // SIGCONT

// Which standard streams term_guard_begin holds (points at temporary files
// until the terminal is given back), to be written out then.
enum TermHold : unsigned {
    TERM_HOLD_NONE = 0,
    TERM_HOLD_STDERR = 1,
    TERM_HOLD_STDOUT = 2,
    TERM_HOLD_BOTH = TERM_HOLD_STDERR | TERM_HOLD_STDOUT,
};

// The longest way out (term_guard_set_reset) kept.
constexpr int TERM_RESET_MAX = 512;

// Saves the modes of tty_in and tty_out and holds the streams that hold names.
void term_guard_begin(int tty_in, int tty_out, TermHold hold);
// The bytes that put the terminal back (attributes, cursor, screen), sent
// before the saved modes are restored; prepared ahead, as a crash cannot
// build it. At most TERM_RESET_MAX bytes are kept.
void term_guard_set_reset(const char *bytes, int length);
// Sends the prepared bytes to the terminal, outside a signal handler.
void term_guard_send_reset();
// Handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT and every other signal that
// ends a process (restore, then die by the same signal), the crash signals (restore, then the default action), and
// SIGWINCH, SIGTSTP, SIGCONT (events, with a byte written to wake_fd).
void term_guard_install_signals(int wake_fd);
// While line is set, a crash (a fault, SIGABRT) gives the terminal back if it
// is held, drops what the held standard error got, writes line to standard
// error and ends the process with status, instead of dying by the signal.
// Brackets library code that crashes when its allocations fail (null: off).
void term_guard_crash_exit(const char *line, int status);
// Drops what the held standard error got so far.
void term_guard_drop_held_errors();
// Whether the terminal is still to be given back.
bool term_guard_active();
// Marks the terminal as given back (the caller has reset the screen), restores
// the saved modes, and writes what the held streams got to the real ones.
void term_guard_finish();
// The async-signal-safe way out: reset string, saved modes, held streams.
void term_guard_restore_raw();
// Restores, then ends the process by sig (its default action).
[[noreturn]] void term_guard_die(int sig);
// Brackets output to the terminal: a terminating signal that comes meanwhile
// waits for the end, so the reset string never lands inside a sequence.
void term_guard_output_begin();
void term_guard_output_end();
// The pending TERM_EVENT_ bits, cleared.
int term_guard_take_events();
// The saved modes, back on the terminal (for a suspend).
void term_guard_restore_modes();
// Stops the process as SIGTSTP would by default; returns when continued.
void term_guard_stop_self();
// Writes all length bytes to fd, again after EINTR, until done or write
// fails; safe in a signal handler.
void term_guard_write_all(int fd, const char *data, long length);

// The procedure every ending signal and crash calls as the process dies,
// after the terminal is given back (null: none). It must be
// async-signal-safe; main hands it what the run leaves to remove.
void term_guard_set_cleanup(void (*proc)());
