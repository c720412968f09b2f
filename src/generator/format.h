// The makefile formats: what differs between the DOS makefile and the one for
// make on Unix, as one table per format, chosen once before the run.
#pragma once

struct MakeSettings;

struct MakeFormat {
    const MakeSettings *defaults;  // the panel's starting values
    void (*open_output)();         // names and creates the output file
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
