// The makefile writers: every byte of the output file.
#pragma once
#include <cstddef>

struct FileNode;

// Writes the text's bytes (without its terminator) to the output file,
// remembering the first failure in run_state.write_failed.
void gen_write(const char *text);
// As gen_write, with each '$' written as "$$" so that make takes it literally.
void gen_write_name(const char *text);

void gen_write_header();
void gen_write_counts();
void gen_write_first_rule();
void gen_write_link_rules();
void gen_write_compile_rules();
void gen_write_dependencies(const FileNode *record);
void gen_write_object_list();
void gen_write_library_rule();
void gen_write_trailer();

// The header, counts and trailer with the given compiler macro and line
// end, which the DOS writers above call with "TCC " and CR LF.
void gen_write_header_lines(const char *compiler, const char *eol);
void gen_write_count_lines(const char *eol);
void gen_write_trailer_lines(const char *eol);

// The name without drive, directory and extension, cut to size - 1 bytes.
void gen_base_name(const char *name, char *base, std::size_t size);
