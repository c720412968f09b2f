// The makefile for make and a Unix C compiler: LF line ends, file names as
// on disk, dependencies through the includes of the included headers.
#pragma once

struct MakeSettings;

// The panel's starting values for this format.
extern const MakeSettings unix_default_settings;

void gen_unix_write_header();
void gen_unix_write_counts();
// The first target, all: every program, else the library, else nothing.
void gen_unix_write_first_rule();
void gen_unix_write_link_rules();
void gen_unix_write_compile_rules();
// The archive of exactly the library's members, made afresh.
void gen_unix_write_library_rule();
// clean, .PHONY and the closing comments.
void gen_unix_write_trailer();
// Writes text as one word of a command line, as the rules above write names.
void gen_unix_write_command_name(const char *text);
