// The command line: what the options ask for, read with getopt_long before
// anything touches the terminal.
#pragma once
#include <cstdio>

#include "support/exit_status.h"

// The makefile format a run writes unless an option chooses another.
inline constexpr const char CLI_DEFAULT_FORMAT[] = "dos";

// What the command line chose. A new option is one entry in cli_options
// (cli.cpp) and, when it sets something, one field here; a new makefile
// format is one entry there that chooses it by its name.
struct CliOptions {
    // The name of the makefile format (CLI_DEFAULT_FORMAT, or "unix" with
    // --unix: a makefile for make and cc on this machine), as the generator
    // finds it in its table of formats.
    const char *format;
    bool defaults;  // --defaults: the built-in settings and first answers, whatever a makefile holds
    bool ask_all;   // --ask-all: every file asked again, also those an earlier run answered
    bool batch;     // --batch (with --unix only): no screen, no terminal, no key read
};

// Status for a command line that cannot be acted on (and for output that
// could not be written).
constexpr int CLI_EXIT_USAGE = EXIT_USAGE;
// cli_parse's answer when the program is to run.
constexpr int CLI_RUN = -1;

// Reads argv into options, starting from CLI_DEFAULT_FORMAT. --help and --version write their text to out and
// give 0; a bad option, any operand or --batch without --unix writes one
// line to err and gives CLI_EXIT_USAGE; otherwise CLI_RUN. Writes nothing to
// out or err then.
int cli_parse(int argc, char *const argv[], CliOptions *options, std::FILE *out, std::FILE *err);
