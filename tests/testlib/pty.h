// A pseudo-terminal pair for the terminal tests.
#pragma once

// Opens a pseudo-terminal's master and its terminal side, neither made the
// controlling terminal; false (with errno) when either cannot be opened.
bool pty_open(int *master, int *tty);
