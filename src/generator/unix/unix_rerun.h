// What a makefile of braxol --unix records for the next run in its own
// directory, and the reading of it back: the first line, which names braxol
// with a format number and the CRC-32 of every line after it; the closing
// comment lines with the eight settings and each file's answer; the check of
// an existing makefile; and the settings and first answers a rerun starts
// from.
#pragma once
#include <cstddef>
#include <cstdint>

struct FileNode;
struct MakeJob;
struct MakeOutput;
struct MakeSettings;

// The format of the record lines this braxol writes and reads.
constexpr int UNIX_RECORD_FORMAT = 1;
// The first line's length with its line end, and where its 8 hex digits start.
extern const std::size_t UNIX_FIRST_LINE_LENGTH;
extern const std::size_t UNIX_CHECKSUM_AT;

// CRC-32 (the one of zlib and PNG) of size bytes, going on from crc (0 for
// the first bytes).
std::uint32_t gen_crc32(std::uint32_t crc, const void *data, std::size_t size);

// The first line, with 00000000 standing for the checksum until the file is
// whole.
void gen_unix_write_first_line(MakeOutput *output);
// The closing comment lines: the settings and, in inventory order, each
// file's disposition (library, program or ignored), as a rerun reads them.
void gen_unix_write_record(const MakeJob *job, MakeOutput *output);

// What an existing makefile is to a rerun.
enum class UnixOld {
    ABSENT,        // no entry of that name
    OURS,          // written by braxol --unix and unchanged since: read back
    NOT_REGULAR,   // a link, a directory or another kind of entry
    FOREIGN,       // its first line does not name braxol --unix
    EDITED,        // braxol's first line, but the checksum of the rest differs
    OTHER_FORMAT,  // braxol's and unchanged, in a record format this one cannot read
    UNREADABLE,    // it cannot be opened or read
};

// The first of the names make reads by itself that is taken here, or null.
const char *gen_unix_makefile_here();
// What the entry of that name is. With remember set and the makefile OURS,
// its settings and answers become what gen_unix_recall and
// gen_unix_first_answer give.
UnixOld gen_unix_examine(const char *name, bool remember);

// The format's recall: unless from_defaults, settings and the first answers
// from the makefile make would read here, when it is OURS.
void gen_unix_recall(MakeSettings *settings, bool from_defaults);
// The answer the record's file was given last time, else the first item.
std::int16_t gen_unix_first_answer(const FileNode *record);
// Drops what the last recall remembered.
void gen_unix_forget();
