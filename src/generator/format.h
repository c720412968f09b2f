// A makefile format: one table of procedures, found by its name in the table
// of formats (formats.h) and handed to gen_run, which hands each procedure
// what it works on. The tables are gen_dos_format (dos/makefile_dos.h) and
// gen_unix_format (unix/makefile_unix.h), each format in its own folder.
//
// What a format's procedures pass to each other during one run is the
// format's own state: one struct that start makes, that every procedure of
// the run's phases is handed as its first argument, and that release lets go
// of once the run is over. The name rules (unusable_name, shown_name) take
// none; neither format keeps anything between its procedures elsewhere.
#pragma once
#include <cstddef>
#include <cstdint>

#include "generator/state.h"

// What the rules are written from, as the count step leaves it.
struct MakeJob {
    const MakeSettings *settings;  // as the panel left them
    const FileNode *inventory;     // every file still taking part, with its disposition
    MakeCounts counts;
};

struct MakeFormat {
    // The name the command line chooses the format by ("dos", "unix").
    const char *name;
    const MakeSettings *defaults;  // the panel's starting values
    // The longest setting the panel takes: its fields' 40 slots, or more
    // (below SETTING_CAPACITY), which the fields then scroll through.
    std::int16_t setting_length;
    // Before the panel: the format's state for one run, or null for a
    // format that keeps none; ends the run when it cannot be had.
    void *(*start)();
    // Once the run is over (or by gen_reset_state, for a run cut short):
    // lets go of the state and everything it holds.
    void (*release)(void *state);
    // Before the panel, with settings at the defaults: starts them, and the
    // first answers, from what an earlier run left, unless from_defaults.
    void (*recall)(void *state, MakeSettings *settings, bool from_defaults);
    // The disposition the record's question starts on; 0: the first item.
    // Called right before the question, it may first show a note on the file.
    std::int16_t (*first_answer)(void *state, const FileNode *record);
    // The disposition the record's file keeps without its question (what an
    // earlier run answered for it), or 0 when it is to be asked. The run
    // asks every file, whatever this gives, when all are to be asked again.
    std::int16_t (*remembered_answer)(void *state, const FileNode *record);
    // Whether a source found on disk has a name this format cannot carry:
    // null when it can, else why not as the message that skips it says it
    // ("" when it gives no reason).
    const char *(*unusable_name)(const char *name);
    // What ends the messages the run composes for both formats (a skipped
    // file, a write error): the line end the format's messages are shown with.
    const char *message_end;
    // At the start of the directory search: takes what the scan must have
    // before it (the DOS scan its buffer), ending the run when it cannot.
    void (*before_search)(void *state);
    // Names and creates the output file; aborts when none can be made.
    void (*open_output)(void *state, MakeOutput *output);
    // What comes before the scan: the comment lines and the macro block.
    void (*write_header)(void *state, const MakeSettings *settings, MakeOutput *output);
    // Reads every file of the inventory for its includes, leaves on each
    // record the answer its question starts on (FileNode::guess, or 0 for the
    // first item), and returns the inventory without the files that are to
    // be asked nothing.
    FileNode *(*scan)(void *state, FileNode *inventory, const MakeSettings *settings);
    // After the questions, before the count step: takes back, with a message,
    // each disposition this format cannot write, leaving the file ignored.
    void (*check_dispositions)(void *state, const MakeSettings *settings, const MakeOutput *output,
                               FileNode *inventory);
    // Everything after the header, from the counts to the closing lines.
    void (*write_rules)(void *state, const MakeJob *job, MakeOutput *output);
    // The largest source the search takes, in bytes.
    long largest_source;
    // The record's name as the question and the viewer show it.
    const char *(*shown_name)(const FileNode *record);
    // Finishes and closes the output, noting a failure in output->failed.
    void (*close_output)(void *state, MakeOutput *output);
    // Once the output is whole and closed: puts it under its name (aborting
    // when it cannot) and composes the final message into message.
    void (*place_output)(void *state, MakeOutput *output, char *message, std::size_t size);
    // The file question's answers in menu order, View among them, ended by a
    // 0; null for the four every format offers (ProjectLibrary, ExeProgram,
    // View, Ignore), which keep that order in a longer list, Ignore last.
    const std::int16_t *question_answers = nullptr;
    // After the recall: hands each, with context, the name (as
    // gen_open_name gives it) of every file whose answer the recall took
    // from an earlier run, in strcmp order.
    void (*recorded_names)(void *state, void (*each)(void *context, const char *name), void *context);
};

// For a format that keeps no state between its procedures.
inline void *gen_no_state() { return nullptr; }
inline void gen_release_nothing(void *) {}
// A format that starts from its defaults alone.
inline void gen_recall_nothing(void *, MakeSettings *, bool) {}
// Every question starts on the first item.
inline std::int16_t gen_first_item(void *, const FileNode *) { return 0; }
// Every file is asked.
inline std::int16_t gen_remember_nothing(void *, const FileNode *) { return 0; }
// A format that recalls no answers.
inline void gen_no_recorded_names(void *, void (*)(void *, const char *), void *) {}
// A scan that needs nothing taken before the search.
inline void gen_nothing_before_search(void *) {}
