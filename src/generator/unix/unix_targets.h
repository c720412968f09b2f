// The targets of the makefile for make on Unix: the names make can carry,
// each file's program and object names, and the check that gives every
// target one rule.
#pragma once
#include <cstddef>

struct FileNode;
struct MakeOutput;
struct MakeSettings;

constexpr std::size_t UNIX_NAME_SIZE = 512;

// The names make reads as its makefile by itself: GNU make's three, in its
// order, with BSD make's own before the two it shares.
inline constexpr const char *UNIX_MAKEFILE_NAMES[] = {"GNUmakefile", "BSDmakefile", "makefile", "Makefile"};

// Whether make cannot carry the name (or path) as it is: a name the DOS
// format cannot carry either, one holding a wildcard or other sign that GNU
// make or BSD make reads in a rule (* ? [ ] { } ( ) \ ! | &), or one starting
// with '~', which GNU make takes for a home directory.
bool gen_unix_unusable_name(const char *name);
// As gen_unix_unusable_name, for a source whose name gives its targets' names
// too: a leading '.' is refused as well, since make reads such targets as
// special ones (.POSIX) or as suffix rules (.c from .c.c).
bool gen_unix_unusable_source(const char *name);
// The record's name as on disk without its extension, then suffix, cut to
// fit UNIX_NAME_SIZE bytes.
void gen_unix_target_name(const FileNode *record, const char *suffix, char *out);
// Takes back, with a message naming the file and the target, every
// disposition whose program or object would be a target the makefile has
// already: all, install, uninstall, clean, compile_commands.json, the names
// make reads as makefiles, the output file, the library (as the settings name
// it), or the program or object of a file before it in the inventory. So are
// programs named like a C source or header (x.h from x.h.c), which make would
// build over that file, and the names define and undefine, which GNU make
// cannot take as the first program of all. Such a file is then ignored.
void gen_unix_check_dispositions(const MakeSettings *settings, const MakeOutput *output, FileNode *inventory);
