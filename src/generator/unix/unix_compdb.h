// compile_commands.json, the compilation database that clangd and the
// editors built on it read: one entry per compiled source, its arguments
// those of the makefile's compile rule. A run writes it beside the makefile
// (a temporary file renamed into place, never over a file braxol did not
// write: the makefile keeps the CRC-32 of the one it wrote), and the
// makefile's target compile_commands.json writes it again from make's own
// variables, in the same bytes.
//
// Strings are JSON strings of the bytes: '"' and '\' behind a '\', every
// control byte (and DEL) as \u00XX; a byte that is not part of valid UTF-8
// as \uDCXX, the lone surrogate of that byte (as Python's surrogateescape
// reads it back), which no valid UTF-8 text turns into, so that a name in
// valid UTF-8 stays exact and any other one can be had back byte for byte.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>

#include "support/grow.h"

struct FileNode;
struct MakeJob;
struct MakeOutput;
struct MakeSettings;

// Room for what the user is told of the file.
constexpr std::size_t UNIX_COMPDB_NOTE_SIZE = 320;

// What the writing of the makefile hands the placing of the file.
struct UnixCompdb {
    const MakeSettings *settings;  // null until the makefile's target is written
    const FileNode *inventory;
    std::uint32_t crc;  // of the file as this run writes it
    // What the user is to be told of the file: why it lists no entries, or
    // why it is left alone; empty when nothing.
    char note[UNIX_COMPDB_NOTE_SIZE];
    // The compile rule's words before "-o", each with its NUL, and the
    // directory: found once, so that both writings are the same bytes and
    // the second needs no memory.
    Grow<char> words;
    std::size_t word_count;
    char directory[PATH_MAX];
};

// The makefile's target compile_commands.json, its comment naming the CRC-32
// of the file this run writes, each name in its command written by
// write_word as the compile rules write them; what the placing needs goes
// into compdb.
void gen_unix_write_compdb_target(UnixCompdb *compdb, const MakeJob *job, MakeOutput *output,
                                  void (*write_word)(MakeOutput *, const char *));
// Before the makefile is put in place, while the one make reads here is
// the earlier run's: writes compile_commands.json under a temporary name
// and renames it into place, when what is there is nothing or the file that
// makefile records; otherwise leaves it alone, with a note. A write that
// fails ends the run with the write error (EXIT_WRITE_ERROR), a file that
// cannot be created with the open error's abort, as the makefile's do; the
// earlier makefile and compile_commands.json are then as they were.
void gen_unix_place_compdb(UnixCompdb *compdb);
// Once the makefile is in place, before the final message: shows what the
// user is to be told of the file (left alone, or no entries and why), in a
// message box of its own, wide enough for the name.
void gen_unix_tell_compdb(const UnixCompdb *compdb);
// Lets go of what compdb holds.
void gen_unix_compdb_release(UnixCompdb *compdb);
