// The targets of the makefile for make on Unix: the names make can carry,
// each file's program and object names, and the check that gives every
// target one rule.
#pragma once
#include <cstddef>

struct FileNode;
struct MakeOutput;
struct MakeSettings;
struct UnixDeps;

constexpr std::size_t UNIX_NAME_SIZE = 512;

// The names make reads as its makefile by itself: GNU make's three, in its
// order, with BSD make's own before the two it shares.
inline constexpr const char *UNIX_MAKEFILE_NAMES[] = {"GNUmakefile", "BSDmakefile", "makefile", "Makefile"};

// Why make cannot carry the name (or path) in a makefile, as a clause a
// message can hold ("BSD make cannot read a blank in a name"); null when it
// can, written by gen_unix_write_name. target: the name is a target's (a
// source's object or program name), not only a prerequisite's. Refused: a
// control byte, a blank, '$', ':', ';', '=', a wildcard or other sign that
// GNU make or BSD make reads in a rule (* ? [ ] { } ( ) \ ! | &), a leading
// '~' (a home directory to GNU make), and in a target '%' (a pattern to GNU
// make) and a leading '.' (a special target or a suffix rule).
const char *gen_unix_name_refusal(const char *name, bool target);
// The format's rule for a source found on disk: why its name cannot be
// carried as a target, or null.
const char *gen_unix_unusable_source(const char *name);
// Writes a name that gen_unix_name_refusal lets through as make reads it in
// a target or a prerequisite: each '#' as "\#".
void gen_unix_write_name(MakeOutput *output, const char *name);
// The record's name as on disk without its extension, then suffix, cut to
// fit UNIX_NAME_SIZE bytes.
void gen_unix_target_name(const FileNode *record, const char *suffix, char *out);
// Takes back, with a message naming the file and the target, every
// disposition whose program or object would be a target the makefile has
// already: all, install, uninstall, check, clean, compile_commands.json, the names
// make reads as makefiles, the output file, the library (as the settings name
// it), or the program or object of a file before it in the inventory. So are
// programs named like a C source or header (x.h from x.h.c), which make would
// build over that file, and the names define and undefine, which GNU make
// cannot take as the first program of all. Such a file is then ignored.
// Then, with the scan's closure deps (when not null): names in a message,
// once each, every file that a compiled file includes and that make cannot
// carry, which its prerequisites leave out.
void gen_unix_check_dispositions(const MakeSettings *settings, const MakeOutput *output, FileNode *inventory,
                                 UnixDeps *deps);
