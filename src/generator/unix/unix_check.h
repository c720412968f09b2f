// Test programs in the makefile for make on Unix: the file question's
// answer that makes one, the guess that starts a file on it, and make check,
// which builds them (all does not, install leaves them out) and runs them.
#pragma once
#include <cstdint>

#include "generator/state.h"

struct MakeJob;
struct MakeOutput;

// The file question's answers: the four every format has, with
// COMPILE INTO A TEST PROGRAM before IGNORE THIS FILE.
inline constexpr std::int16_t UNIX_QUESTION_ANSWERS[] = {ProjectLibrary, ExeProgram, View, TestProgram, Ignore, 0};

// Whether a file's name reads as a test's: without its directory and its
// extension, it starts with "test" or ends in "_test" or "-test", in either
// case (test.c, test_json.c, parse-test.c, Test.c).
bool gen_unix_named_as_test(const char *name);
// Whether some file of the job is a test program.
bool gen_unix_has_tests(const MakeJob *job);
// The check target: all and every test program, then each test run from
// this directory in the order of its name (byte by byte), its name printed
// first; the first that exits non-zero is named on standard error and stops
// make with a non-zero status. write_word writes a name as one word of a
// command line, quoted for the shell.
void gen_unix_write_check(const MakeJob *job, MakeOutput *output, void (*write_word)(MakeOutput *, const char *));
