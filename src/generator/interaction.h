// What a run shows and asks, as one table of procedures: the screens, or
// nothing at all for a run without a terminal (interactions.h has both).
// gen_run keeps the run's table in run_state.interaction; the message box
// and the status pop-up of messages.h go through it too.
#pragma once
#include <cstdint>

struct FileNode;
struct MakeFormat;
struct MakeSettings;

struct GenInteraction {
    // Before anything else: notes what the screen holds at the start.
    void (*start)();
    // The background every screen of the run is drawn on.
    void (*backdrop)();
    // The make information panel, with settings as the recall left them;
    // returns once they are accepted.
    void (*panel)(MakeSettings *settings, std::int16_t setting_length);
    // The answer for the record's file (ProjectLibrary, ExeProgram, Ignore
    // or another the format writes), starting on first as the format's
    // first_answer gives it.
    std::int16_t (*question)(const FileNode *record, const MakeFormat *format, std::int16_t first);
    // A message of the run, until the user leaves it; width as
    // gen_message takes it.
    void (*message)(const char *text, std::int16_t width);
    // A failure the run ends on, before its exit leaves the line on
    // standard error.
    void (*failure)(const char *text);
    // A status pop-up over the work it names, width columns wide and one
    // line high (0: as its text needs); null takes it down.
    void (*status)(const char *text, std::int16_t width);
    // A new text for the status pop-up that is up, its frame left as it is.
    void (*status_text)(const char *text);
    // Once the makefile is in place under name: shows it.
    void (*view)(const char *name);
    // The last screen: cleared as the run found it.
    void (*clear)();
};
