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

// Where a rerun's settings and answers come from.
enum class UnixRecordSource {
    BUILT_IN,  // no record was read (or --defaults): the built-in settings
    OWN,       // the record of braxol's own makefile in place
    NUMBERED,  // beside one braxol may not write over: the newest Makefile.n of braxol's
    EDITED,    // the intact record of braxol's makefile in place, edited by hand
};

// The highest n of a Makefile.n (and of a .old.n).
constexpr long UNIX_LAST_NUMBER = 999;
// Room for a makefile's name in the recall.
constexpr std::size_t UNIX_RECALL_NAME_SIZE = OUTPUT_NAME_SIZE;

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
    // Set by gen_unix_recall: where the settings came from and the
    // makefile that recorded them (empty for BUILT_IN).
    UnixRecordSource source;
    char source_name[UNIX_RECALL_NAME_SIZE];
    // Beside a makefile braxol may not write over, the newest Makefile.n
    // braxol wrote and nobody changed, which the new makefile replaces;
    // empty when there is none.
    char numbered[UNIX_RECALL_NAME_SIZE];
};

// The first of the names make reads by itself that is taken here, or null.
const char *gen_unix_makefile_here();
// What the entry of that name is.
ExistingMakefile gen_unix_examine(const char *name);
// As gen_unix_examine, and when the makefile is OURS, recall gets its
// settings and answers; otherwise recall is left empty. With record_read,
// an EDITED makefile whose record is intact (the record's own checksum, on
// its end line, holds) is read back too, and *record_read says whether
// recall got a record.
ExistingMakefile gen_unix_read_back(const char *name, UnixRecall *recall, bool *record_read = nullptr);
// The newest (latest modification time, ties to the higher n) Makefile.n
// that is OURS, in out; false, out empty, when there is none.
bool gen_unix_newest_numbered(char (&out)[UNIX_RECALL_NAME_SIZE]);

// The format's recall: from the makefile make would read here when it is
// OURS, else from the newest Makefile.n that is, else from the intact record
// of the makefile here edited by hand, recall's built names and, unless
// from_defaults, settings and recall's answers; recall's source says which.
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
