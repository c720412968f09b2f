// The output of braxol --unix: written under a temporary name in the
// directory, and only once it is whole renamed to the makefile make reads
// (the earlier one of braxol's kept as <name>.old) or, beside a makefile
// that is not braxol's own or was changed, over the Makefile.n of braxol's
// the run started from (its .old kept the same way), else to the first free
// Makefile.n.
// When braxol's own makefile in place says the same but for its checksum and
// date, it stays as it is and the temporary file goes. Every other way out
// removes the temporary file and leaves what was there.
#pragma once
#include <cstddef>

struct MakeOutput;
struct UnixState;

// Creates the temporary file exclusively (never through a link) under the
// name it leaves in state->temp, has it removed on every way out but a
// completed run, and names output by the makefile it is to become; aborts
// when neither can be made.
void gen_unix_open_output(UnixState *state, MakeOutput *output);
// Writes the checksum into the first line and closes the file, noting a
// failure in output->failed.
void gen_unix_close_output(MakeOutput *output);
// Renames the whole file (state->temp) into place (output->name becomes its
// name), or removes it when the makefile in place is braxol's and the same
// but for the checksum and date lines ("No change to Makefile."), and
// composes the final message, state->notes on the lines after what it says
// of the file; a rename that fails ends the run
// with the write error, the temporary file removed and the old makefile as
// it was.
void gen_unix_place_output(UnixState *state, MakeOutput *output, char *message, std::size_t size);
