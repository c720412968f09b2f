// Process control and the console streams.
#pragma once

constexpr int EXIT_ABORT = 3;

// Ends the process with the status; atexit handlers (such as the terminal
// front end's restore) still run.
[[noreturn]] void dos_exit(int status);
// Writes "Abnormal program termination" as a line of its own (a line feed,
// no carriage return: it is read in a Unix shell) to standard error and ends
// the process with EXIT_ABORT, through dos_exit.
[[noreturn]] void dos_abort();
// Writes the text to standard error as it is.
void dos_eputs(const char *text);
