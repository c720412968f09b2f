// The generator run: the order of its phases and its output file.
#pragma once

// Puts run_state back to its start: the inventory and the scan buffer freed,
// the output file closed, default settings, nothing found or open.
void gen_reset_state();
// The whole run, from the backdrop to the cleared screen or an error exit.
void gen_run();
// Creates the first free TMPn.$$$ exclusively; aborts when none can be made.
void gen_open_output();
