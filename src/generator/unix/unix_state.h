// What the Unix format's procedures hand each other during one run: one
// struct, made by the format's start and let go by its release, and handed
// to every procedure of the run's phases in between.
#pragma once
#include <cstddef>

#include "generator/unix/unix_compdb.h"
#include "generator/unix/unix_rerun.h"

struct UnixDeps;

// Room for the temporary file's name.
constexpr std::size_t UNIX_TEMP_NAME_SIZE = 64;
// Room for the notes the final message ends with.
constexpr std::size_t UNIX_NOTES_SIZE = 640;

struct UnixState {
    // From the recall to the questions: what an earlier run's makefile
    // recorded, for the answers the questions start on.
    UnixRecall recall;
    // From the scan to the compile rules: the dependency closure; null
    // before the scan and once the rules are written.
    UnixDeps *deps;
    // From the output's opening to its placing: the temporary file's name,
    // empty when there is none.
    char temp[UNIX_TEMP_NAME_SIZE];
    // From the scan to the final message: the lines it adds, each ended by
    // a line feed (the C++ sources not built); empty when there are none.
    char notes[UNIX_NOTES_SIZE];
    // From the makefile's target compile_commands.json to the placing of
    // the file.
    UnixCompdb compdb;
    // From the start to the release: the handle that holds the directory's
    // lock, so that one run at a time works here; -1 when none is held.
    int lock = -1;
};

// A fresh state, with the directory's lock taken: the run ends (MALLOC
// ERROR, the abort) when there is no memory for it, and with EXIT_BUSY,
// changing nothing, while another run holds the lock.
UnixState *gen_unix_start();
// Lets go of the state and everything it holds; null is none.
void gen_unix_release(UnixState *state);
