// Process control, the console streams, and the one file that every way out
// short of a completed run removes.
#pragma once

constexpr int EXIT_ABORT = 3;

// Ends the process with the status, after dos_exit_cleanup; atexit handlers
// (such as the terminal front end's restore) still run.
[[noreturn]] void dos_exit(int status);
// Writes "Abnormal program termination" as a line of its own (a line feed,
// no carriage return: it is read in a Unix shell) to standard error and ends
// the process with EXIT_ABORT, through dos_exit.
[[noreturn]] void dos_abort();
// Writes the text to standard error as it is.
void dos_eputs(const char *text);
// The process's number.
long dos_process_id();
// Whether a process of that number exists now (it may be another user's).
bool dos_process_exists(long pid);

// From now on each signal that would end the process (but one it was started
// ignoring, the crash signals aside) first does dos_exit_cleanup and then
// ends it as the signal does; SIGXFSZ is ignored, so that a write past the
// file-size limit fails with EFBIG. For a process no terminal guard watches.
void dos_clean_up_on_ending_signals();

// The longest name dos_remove_on_exit keeps, with its terminator.
constexpr int DOS_REMOVE_NAME_SIZE = 256;
// From now on dos_exit_cleanup removes the file of that name (a relative
// name is taken in the current directory); null: none. A longer name than
// DOS_REMOVE_NAME_SIZE - 1 bytes is refused (false).
bool dos_remove_on_exit(const char *name);
// Removes the file dos_remove_on_exit named, once; async-signal-safe, so that
// a signal handler can call it before the process dies.
void dos_exit_cleanup();
