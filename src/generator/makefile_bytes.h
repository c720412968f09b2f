// What both makefile formats write with: every write to the output file, names
// with '$' doubled, the rule for the names a makefile can carry, and the
// header, count and closing lines that both formats share.
#pragma once

struct MakeCounts;
struct MakeOutput;
struct MakeSettings;

// Writes the text's bytes (without its terminator) to output's file,
// remembering the first failure in output->failed.
void gen_write(MakeOutput *output, const char *text);
// As gen_write, with each '$' written as "$$" so that make takes it literally.
void gen_write_name(MakeOutput *output, const char *text);

// Whether the name holds a byte that a makefile cannot carry in a file name:
// a control byte, or a blank or one of make's own signs # : ; = %.
bool gen_unusable_name(const char *name);

// The two comment lines and the macro block of the settings, its first line
// the compiler macro (named compiler_macro, holding compiler), with the given
// line end.
void gen_write_header_lines(MakeOutput *output, const MakeSettings *settings, const char *compiler_macro,
                            const char *compiler, const char *eol);
// The two count lines and the blank lines after them.
void gen_write_count_lines(MakeOutput *output, const MakeCounts *counts, const char *eol);
// The closing comment lines.
void gen_write_trailer_lines(MakeOutput *output, const char *eol);
