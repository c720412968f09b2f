// What every phase of the generator shares: the dispositions, the settings,
// the makefile being written and the state kept between phases.
#pragma once
#include <cstddef>
#include <cstdint>

struct FileNode;
struct GenInteraction;
struct MakeFormat;

// The answer to the question about a file; a record not yet asked holds 0.
enum Disposition : std::int16_t {
    ProjectLibrary = 1,
    ExeProgram = 2,
    View = 3,  // a menu answer, never stored
    Ignore = 4,
    TestProgram = 5,  // built and run by make check; offered by the Unix format alone
};

// Whether a file of this disposition is linked into a program of its own.
constexpr bool gen_linked(std::int16_t disposition) { return disposition == ExeProgram || disposition == TestProgram; }

// Whether a file of this disposition is compiled: a library member or a program.
constexpr bool gen_compiled(std::int16_t disposition)
{
    return disposition == ProjectLibrary || gen_linked(disposition);
}

// Room for the longest setting any format's panel takes, and its end.
constexpr std::size_t SETTING_CAPACITY = 256;

struct MakeSettings {
    char exe_options[SETTING_CAPACITY];
    char obj_options[SETTING_CAPACITY];
    char link_prefix[SETTING_CAPACITY];
    char link_suffix[SETTING_CAPACITY];
    char librarian_name[SETTING_CAPACITY];
    char project_library[SETTING_CAPACITY];
    char librarian_prefix[SETTING_CAPACITY];
    char librarian_suffix[SETTING_CAPACITY];
};

constexpr std::size_t OUTPUT_NAME_SIZE = 13;  // "TMP" + up to 5 digits + ".$$$" + NUL

// The makefile being written.
struct MakeOutput {
    char name[OUTPUT_NAME_SIZE];
    int file;     // -1 when not open
    bool failed;  // a write or the close of file failed
    int error;    // errno of the first failure, when failed
};

// The counts of the count step, which the rules are written from.
struct MakeCounts {
    std::int16_t exe_count;
    std::int16_t obj_count;
    bool library_used;  // some file is a ProjectLibrary member
};

struct RunState {
    MakeSettings settings;
    unsigned char *scan_buffer;
    FileNode *inventory;
    MakeOutput output;
    MakeCounts counts;
    // The format of the run under way and the state its start made, held
    // here so that a run cut short leaves nothing unreachable.
    const MakeFormat *format;
    void *format_state;
    // What the run shows and asks through (interaction.h); null: the screens.
    const GenInteraction *interaction;
};

// A run's state before its first phase: empty settings, nothing found or open.
extern const RunState run_start_state;
extern RunState run_state;
