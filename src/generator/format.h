// The makefile formats: what differs between the DOS makefile and the one for
// make on Unix, as one table per format, chosen once before the run.
#pragma once

struct MakeSettings;

struct MakeFormat {
    const MakeSettings *defaults;  // the panel's starting values
    // Whether a source found on disk has a name this format cannot carry.
    bool (*unusable_name)(const char *name);
    void (*open_output)();  // names and creates the output file
    // Run after the questions, before the counts: takes back the roles this
    // format cannot write (none: every role stands).
    void (*check_roles)();
    void (*write_header)();
    void (*write_counts)();
    void (*write_first_rule)();
    void (*write_link_rules)();
    void (*write_compile_rules)();
    void (*write_library_rule)();
    void (*write_trailer)();
};

extern const MakeFormat gen_dos_format;
extern const MakeFormat gen_unix_format;

// The format of the run: gen_dos_format unless the command line chose another.
extern const MakeFormat *gen_format;
