// What keeps the makefile for make on Unix right between runs of braxol: the
// compiler's own dependency files (DEPFLAGS, each object's .d read back),
// and the records of the compile, link and archive commands that rebuild
// what a changed command makes.
#pragma once

struct MakeJob;
struct MakeOutput;

// The hidden files that hold the commands, as the shell splits them.
inline constexpr char UNIX_COMPILE_RECORD[] = ".braxol.compile";
inline constexpr char UNIX_LINK_RECORD[] = ".braxol.link";
inline constexpr char UNIX_ARCHIVE_RECORD[] = ".braxol.archive";

// DEPFLAGS, and the assignments that bring each record the job needs up to
// date while make reads the makefile: after every variable the commands
// use, before the rules.
void gen_unix_track_write_variables(const MakeJob *job, MakeOutput *output);
// Each object, program and the library on its record, and phony in the make
// that changed its command; the -include of every object's .d. After the
// first target.
void gen_unix_track_write_rules(const MakeJob *job, MakeOutput *output);
// " name" for each record the job needs, as clean removes them.
void gen_unix_track_write_records(const MakeJob *job, MakeOutput *output);
