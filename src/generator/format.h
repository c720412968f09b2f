// A makefile format: one table of procedures, which main chooses and hands to
// gen_run, and which are handed what they work on. The tables are
// gen_dos_format (makefile_dos.h) and gen_unix_format (makefile_unix.h).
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
    const MakeSettings *defaults;  // the panel's starting values
    // The longest setting the panel takes: its fields' 40 slots, or more
    // (below SETTING_CAPACITY), which the fields then scroll through.
    std::int16_t setting_length;
    // Before the panel, with settings at the defaults: starts them, and the
    // first answers, from what an earlier run left, unless from_defaults.
    void (*recall)(MakeSettings *settings, bool from_defaults);
    // The disposition the record's question starts on; 0: the first item.
    std::int16_t (*first_answer)(const FileNode *record);
    // Whether a source found on disk has a name this format cannot carry.
    bool (*unusable_name)(const char *name);
    // Names and creates the output file; aborts when none can be made.
    void (*open_output)(MakeOutput *output);
    // What comes before the scan: the comment lines and the macro block.
    void (*write_header)(const MakeSettings *settings, MakeOutput *output);
    // Reads every file of the inventory for its includes, leaves on each
    // record the answer its question starts on (FileNode::guess, or 0 for the
    // first item), and returns the inventory without the files that are to
    // be asked nothing.
    FileNode *(*scan)(FileNode *inventory, const MakeSettings *settings);
    // After the questions, before the count step: takes back, with a message,
    // each disposition this format cannot write, leaving the file ignored.
    void (*check_dispositions)(const MakeSettings *settings, const MakeOutput *output, FileNode *inventory);
    // Everything after the header, from the counts to the closing lines.
    void (*write_rules)(const MakeJob *job, MakeOutput *output);
    // The largest source the search takes, in bytes.
    long largest_source;
    // The record's name as the question and the viewer show it.
    const char *(*shown_name)(const FileNode *record);
    // Finishes and closes the output, noting a failure in output->failed.
    void (*close_output)(MakeOutput *output);
    // Once the output is whole and closed: puts it under its name (aborting
    // when it cannot) and composes the final message into message.
    void (*place_output)(MakeOutput *output, char *message, std::size_t size);
};

// A format that starts from its defaults alone.
inline void gen_recall_nothing(MakeSettings *, bool) {}
// Every question starts on the first item.
inline std::int16_t gen_first_item(const FileNode *) { return 0; }
