// What a makefile of braxol --unix records for the next run in its own
// directory, and the reading of it back: the first line, which names braxol
// with a format number and the CRC-32 of every line after it; the closing
// comment lines with the eight settings, each file's answer and the names
// an earlier makefile left for clean; the check of an existing makefile; and
// the settings, first answers and built names a rerun starts from.
#pragma once
#include <cstddef>
#include <cstdint>

#include "generator/state.h"
#include "support/grow.h"

struct MakeJob;

// The files each compiled source has built beside its program: the object
// and the compiler's list of the headers it read.
inline constexpr const char *UNIX_OBJECT_SUFFIXES[] = {".o", ".d"};

// The format of the record lines this braxol writes and reads.
constexpr int UNIX_RECORD_FORMAT = 1;
// The first line's length with its line end, and where its 8 hex digits start.
extern const std::size_t UNIX_FIRST_LINE_LENGTH;
extern const std::size_t UNIX_CHECKSUM_AT;

// The first line, with 00000000 standing for the checksum until the file is
// whole.
void gen_unix_write_first_line(MakeOutput *output);
// The closing comment lines: the settings, in inventory order each file's
// disposition (library, program, test or ignored), and the names of left (each
// with its NUL: what an earlier makefile built and this one's clean still
// removes; null is none), as a rerun reads them.
void gen_unix_write_record(const MakeJob *job, const Grow<char> *left, MakeOutput *output);

// What an existing makefile is to a rerun.
enum class ExistingMakefile {
    ABSENT,        // no entry of that name
    OURS,          // written by braxol --unix and unchanged since: read back
    NOT_REGULAR,   // a link, a directory or another kind of entry
    FOREIGN,       // its first line does not name braxol --unix
    EDITED,        // braxol's first line, but the checksum of the rest differs
    OTHER_FORMAT,  // braxol's and unchanged, in a record format this one cannot read
    UNREADABLE,    // it cannot be opened or read
};

// One file's answer as a makefile recorded it: its name's place in the
// recall's names.
struct UnixAnswer {
    std::size_t name_at;
    std::int16_t disposition;
};

// What a rerun starts from: the settings and answers of braxol's own
// makefile, as gen_unix_read_back leaves them. Empty (no answers) when there
// is none; gen_unix_forget lets it go.
struct UnixRecall {
    MakeSettings settings;
    Grow<char> names;          // each answered file's name with its NUL, one after another
    Grow<UnixAnswer> answers;  // sorted by name
    // Every name that makefile's clean removes besides the library: each
    // program's and library member's object and header list, each program,
    // and the names its record carries as left by an earlier one; each with
    // its NUL.
    Grow<char> built;
};

// The first of the names make reads by itself that is taken here, or null.
const char *gen_unix_makefile_here();
// What the entry of that name is.
ExistingMakefile gen_unix_examine(const char *name);
// As gen_unix_examine, and when the makefile is OURS, recall gets its
// settings and answers; otherwise recall is left empty.
ExistingMakefile gen_unix_read_back(const char *name, UnixRecall *recall);

// The format's recall: from the makefile make would read here, when it is
// OURS, recall's built names and, unless from_defaults, settings and
// recall's answers.
void gen_unix_recall(UnixRecall *recall, MakeSettings *settings, bool from_defaults);
// The answer the record's file was given last time, else the scan's guess
// (FileNode::guess; 0, the first item, when there is none).
std::int16_t gen_unix_first_answer(const UnixRecall *recall, const FileNode *record);
// The answer the record's file was given last time, which it keeps without
// being asked; 0 for a file the recall does not know (or holds no answers,
// as with --defaults).
std::int16_t gen_unix_remembered_answer(const UnixRecall *recall, const FileNode *record);
// Lets go of what the recall holds, leaving it empty.
void gen_unix_forget(UnixRecall *recall);
