// The generator's message box, the error exits that go through it with their
// statuses, and the composing of message texts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/dos/process.h"
#include "support/exit_status.h"

static_assert(EXIT_ABORT == EXIT_ABORTED, "dos_abort ends with the status of the table");

// The attribute of the generator's message boxes and status pop-ups.
constexpr std::uint8_t GEN_MESSAGE_ATTR = 0x17;
// The size of a buffer for one message text, composed or left on standard error.
constexpr std::size_t GEN_MESSAGE_SIZE = 1100;

// The width of a message box that fits its text.
constexpr std::int16_t GEN_MESSAGE_FIT = -1;
// A message of the run, through the run's interaction (run_state): on the
// screen, gen_screen_message; in a batch run, one line on standard error.
void gen_message(const char *text, std::int16_t width = GEN_MESSAGE_FIT);
// A status pop-up, through the run's interaction: on the screen,
// gen_screen_status; nothing in a batch run.
void gen_status(const char *text);
// Shows text in the generator's message box, width columns wide (or as its
// text needs: GEN_MESSAGE_FIT), until the user leaves it.
void gen_screen_message(const char *text, std::int16_t width);
// Shows a failure in the generator's message box, which, when it cannot be
// built for want of memory, is left out instead of ending the run.
void gen_screen_failure(const char *text);
// Shows text in the generator's status pop-up and returns with it on the
// terminal's screen, frame and text whole, so that the user sees it while the
// work it names goes on; null removes the pop-up.
void gen_screen_status(const char *text, std::int16_t width);
// Changes the text of the status pop-up that is up without drawing its frame
// again, and returns with it on the terminal's screen.
void gen_screen_status_text(const char *text);
// As gen_status, the pop-up width columns wide and one line high, so that
// gen_status_text can show a text of up to that width in it later.
void gen_status_sized(const char *text, std::int16_t width);
// A new text for the status pop-up that is up, through the run's
// interaction: on the screen, gen_screen_status_text; nothing in a batch run.
void gen_status_text(const char *text);
// Shows a failure as the run's interaction does (on the screen, the message
// box; nothing more in a batch run), leaves it as one line on standard error
// and ends the process with status.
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
void gen_leave_on_stderr(const char *text);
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
