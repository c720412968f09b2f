// The Unix makefile's scan: every source read with the files it includes, as
// cc finds them with the compile options, and the headers that another file
// includes taken out of the questions.
#pragma once

struct FileNode;
struct MakeSettings;
struct UnixDeps;
struct UnixState;

// Builds the closure of the inventory's files with the OBJ OPTIONS' -I and
// -iquote directories into state->deps (for the compile rules), showing
// "Scanning" and each name as it is read, and returns the inventory without
// the headers that are asked nothing (unix_deps_asked) and without the C++
// sources, which state->notes names with the directory's other C++ sources
// for the final message; each record left starts its question on the
// program when the file defines main, else on the library. A file that
// cannot be read ends the run with OPEN ERROR (status 96), a want of memory
// with MALLOC ERROR (status 98).
FileNode *gen_unix_scan(UnixState *state, FileNode *inventory, const MakeSettings *settings);
// Before the record's question: when it is a C source that another file
// includes, a message naming that file, so that a unity build can ignore it.
void gen_unix_note_included(const UnixDeps *deps, const FileNode *record);
