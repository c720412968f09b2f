// The generator run: the order of its phases.
#pragma once

// Puts run_state back to its start: the inventory and the scan buffer freed,
// the output file closed, the format's default settings, nothing found or
// open.
void gen_reset_state();
// The whole run, from the backdrop to the cleared screen or an error exit.
void gen_run();
