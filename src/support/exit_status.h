// The exit statuses of braxol: one table, with a line on what each means,
// that the code, the --help text and the check of the documentation read.
#pragma once

constexpr int EXIT_DONE = 0;           // a completed run, or QUIT
constexpr int EXIT_USAGE = 2;          // a command line it cannot act on, or no usable terminal
constexpr int EXIT_ABORTED = 3;        // the abort message; platform/dos names it EXIT_ABORT
constexpr int EXIT_BUSY = 93;          // another braxol --unix is working in this directory
constexpr int EXIT_NO_SOURCES = 94;    // no *.h or *.c file, or an unreadable directory
constexpr int EXIT_WRITE_ERROR = 95;   // writing or closing the makefile failed
constexpr int EXIT_SOURCE_OPEN = 96;   // a source cannot be opened or read
constexpr int EXIT_NAME_MEMORY = 97;   // no memory for a file name
constexpr int EXIT_NODE_MEMORY = 98;   // no memory for a file record
constexpr int EXIT_FATAL_ERROR = 99;   // a fatal library error; display names it EXIT_FATAL
constexpr int EXIT_SIGNAL_BASE = 128;  // 128 + n: ended by signal n

struct ExitStatus {
    int code;             // EXIT_SIGNAL_BASE stands for 128 + n
    const char *meaning;  // one line of --help
};

inline constexpr ExitStatus EXIT_STATUSES[] = {
    {EXIT_DONE, "the makefile was written (and shown, but with --batch), or QUIT BRAXOL was chosen"},
    {EXIT_USAGE, "a command line it cannot act on, or no usable terminal"},
    {EXIT_ABORTED, "aborted: out of memory, or the makefile cannot be created"},
    {EXIT_BUSY, "another braxol --unix is working in this directory; nothing was changed"},
    {EXIT_NO_SOURCES, "no *.h or *.c file in the directory, or the directory cannot be read"},
    {EXIT_WRITE_ERROR, "writing or closing the makefile failed"},
    {EXIT_SOURCE_OPEN, "a source file cannot be opened or read"},
    {EXIT_NAME_MEMORY, "out of memory for a file name"},
    {EXIT_NODE_MEMORY, "out of memory for a file record"},
    {EXIT_FATAL_ERROR, "fatal library error (its code is on the top screen row)"},
    {EXIT_SIGNAL_BASE, "ended by signal n; the terminal is restored"},
};
