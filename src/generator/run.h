// The generator run: the order of its phases and its output file.
#pragma once

// Puts run_state back to its start: the inventory and the scan buffer freed,
// the output file closed, the format's default settings, nothing found or
// open.
void gen_reset_state();
// The whole run, from the backdrop to the cleared screen or an error exit.
void gen_run();
// Creates the first free TMPn.$$$ exclusively; aborts when none can be made.
void gen_open_output();
// Creates name exclusively as the run's output file: 1 when it was made, 0
// when the name is taken in any form, -1 when it cannot be made.
int gen_create_output(const char *name);
