// The generator run: the order of its phases.
#pragma once

struct GenInteraction;
struct MakeFormat;

// Puts run_state back to its start: the inventory and the scan buffer freed,
// the output file closed, the state of the format of the run before
// released, the given format's default settings, nothing found or open.
void gen_reset_state(const MakeFormat *format);
// The whole run in the given format, from the backdrop to the cleared screen
// or an error exit; from_defaults: the format's defaults and first answers,
// whatever an earlier run left; ask_all: every file asked, also one whose
// earlier answer the format would keep without asking. interaction is what
// the run shows and asks through (interactions.h); null is the screens.
void gen_run(const MakeFormat *format, bool from_defaults = false, bool ask_all = false,
             const GenInteraction *interaction = nullptr);
// Removes what an unfinished run would leave on disk (a makefile under its
// temporary name); async-signal-safe, for the way out of a signal handler.
void gen_exit_cleanup();
// For a run without a terminal, whose guard would do it otherwise: a signal
// that ends the run takes its unfinished makefile with it, and a write past
// the file-size limit fails as a write error instead of ending the run.
void gen_guard_without_terminal();
