// What every phase of the generator shares: the dispositions, the settings,
// the state kept between phases, the exit statuses, and the message box with
// the error exits that go through it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/dos/process.h"

struct FileNode;

enum Disposition : std::int16_t {
    ProjectLibrary = 1,
    ExeProgram = 2,
    View = 3,  // a menu answer, never stored
    Ignore = 4,
};

// EXIT_ABORT (3) comes with dos_abort.
constexpr int EXIT_NO_SOURCES = 94;
constexpr int EXIT_WRITE_ERROR = 95;
constexpr int EXIT_SOURCE_OPEN = 96;
constexpr int EXIT_NAME_MEMORY = 97;
constexpr int EXIT_NODE_MEMORY = 98;

// The attribute of the generator's message boxes and status pop-ups.
constexpr std::uint8_t GEN_MESSAGE_ATTR = 0x17;
// The size of a buffer for one message text, composed or left on standard error.
constexpr std::size_t GEN_MESSAGE_SIZE = 1100;

constexpr std::size_t SETTING_CAPACITY = 81;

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

extern const MakeSettings default_settings;

constexpr std::size_t OUTPUT_NAME_SIZE = 13;  // "TMP" + up to 5 digits + ".$$$" + NUL

struct RunState {
    MakeSettings settings;
    unsigned char *scan_buffer;
    FileNode *inventory;
    char output_name[OUTPUT_NAME_SIZE];
    int output_file;  // -1 when not open
    std::int16_t exe_count;
    std::int16_t obj_count;
    std::int16_t library_used;
    bool write_failed;  // a write or the close of output_file failed
};

// A run's state before its first phase: default settings, nothing found or open.
extern const RunState run_start_state;
extern RunState run_state;

// Shows text in the generator's message box until the user leaves it.
void gen_message(const char *text);
// Shows a failure in the generator's message box, leaves it as one line on
// standard error and ends the process with status.
[[noreturn]] void gen_fail(const char *text, int status);
// As gen_fail, ending with the abort message and EXIT_ABORT.
[[noreturn]] void gen_abort(const char *text);
// A screen of the run could not be built for want of memory: leaves
// GEN_NO_MEMORY_LINE on standard error and aborts (EXIT_ABORT). The dialogs
// call it through their no-memory procedure once gen_run has installed it.
[[noreturn]] void gen_no_memory();
inline constexpr const char GEN_NO_MEMORY_LINE[] = "braxol: out of memory for the screen";
// Writes a message text to standard error as one line: each "@@" as one '@',
// control bytes as blanks, trailing blanks dropped.
void gen_leave_line(const char *text);
// Formats a message from format and one file name (the only %s in format),
// each '@' of the name doubled and each control byte shown as '?'; a name
// longer than GEN_SHOWN_NAME_MAX is shown cut (gen_shown_name).
void gen_compose(char *out, std::size_t size, const char *format, const char *name);
// The longest name a screen shows whole (one title line of the question),
// and the size of a buffer for one.
constexpr std::size_t GEN_SHOWN_NAME_MAX = 40;
constexpr std::size_t GEN_SHOWN_NAME_SIZE = GEN_SHOWN_NAME_MAX + 1;
// name as screens show it: whole when it is at most GEN_SHOWN_NAME_MAX bytes,
// else its start, DLG_CUT_MARK and its last bytes (the extension), in that
// many bytes. The whole name is still the one opened and written.
const char *gen_shown_name(const char *name, char (&out)[GEN_SHOWN_NAME_SIZE]);
