// The makefile's watch over its directory: every make run names the C
// sources and headers added to it or removed from it since the makefile was
// written; and the files an earlier makefile built that this one does not,
// kept for its clean rule while they are still on disk.
#pragma once

#include "support/grow.h"

struct MakeJob;
struct MakeOutput;
struct UnixRecall;

// Writes name as one word of a shell command in a make assignment, for both
// makes: in single quotes (a quote inside written '\''), each '$' doubled
// and each '#' behind a backslash. For names without a control byte or a
// backslash.
void gen_unix_write_assigned_word(MakeOutput *output, const char *name);

// Writes the assignment that make runs as it reads the makefile: a shell
// loop that prints one line on standard error (and nothing on standard
// output) for each *.c, *.C, *.h or *.H file of the directory that is not
// there now, and for each such file there now that is gone, with the
// command that brings the makefile up to date. The directory is listed as
// the search lists it (regular files, links followed, no hidden names);
// names with a control byte or a backslash, which the assignment cannot
// carry for both makes, are passed over here and by the loop alike. A want
// of memory or a directory that cannot be read ends the run as the search
// does.
void gen_unix_write_watch(MakeOutput *output);

// The names, each with its NUL, that the makefile recall was read from built
// (recall->built) and that the job's makefile does not build, which are
// regular files here now, each once: what this makefile's clean removes
// besides its own targets. The run ends for want of memory.
void gen_unix_find_left(const UnixRecall *recall, const MakeJob *job, Grow<char> *left);
