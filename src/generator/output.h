// The makefile's output file: created exclusively, never over a name that is
// taken, under a name the format chooses, and closed once the rules are in.
#pragma once
#include <cstddef>

struct MakeOutput;

// Creates name exclusively as output's file: 1 when it was made, 0 when the
// name is taken in any form, -1 when it cannot be made.
int gen_create_output(MakeOutput *output, const char *name);
// Creates the first free name prefix + n + suffix for n from 1 to last;
// aborts when none can be made.
void gen_create_numbered(MakeOutput *output, const char *prefix, const char *suffix, long last);
// Closes output's file, noting a failed close in output->failed.
void gen_close_output(MakeOutput *output);
// The output was created under its own name: composes the final message
// that names it.
void gen_output_in_place(MakeOutput *output, char *message, std::size_t size);
