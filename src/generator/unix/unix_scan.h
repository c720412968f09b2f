// The Unix makefile's scan: every source read with the files it includes, as
// cc finds them with the compile options, and the sources that another one
// includes taken out of the questions.
#pragma once
#include <cstddef>

struct FileNode;
struct MakeSettings;
struct UnixDeps;

// Builds the closure of the inventory's files with the OBJ OPTIONS' -I and
// -iquote directories, showing "Scanning" and each name as it is read, and
// returns the inventory without the files another one includes; each record
// left starts its question on the program when the file defines main, else
// on the library. A file that cannot be read ends the run with OPEN ERROR
// (status 96), a want of memory with MALLOC ERROR (status 98).
FileNode *gen_unix_scan(FileNode *inventory, const MakeSettings *settings);
// The closure of the last scan, kept for the rules; null when there is none.
UnixDeps *gen_unix_deps();
// The record's place among the closure's candidates.
std::size_t gen_unix_deps_index(const FileNode *record);
// Lets the closure go.
void gen_unix_scan_reset();
