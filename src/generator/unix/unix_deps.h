// The dependency closure of the Unix makefile: include lines read as cc's
// preprocessor reads them, searched for as cc searches with the -I and
// -iquote options of the compile options, files told apart by device and
// inode (unix_deps.cpp and its parts: _storage, _paths, _records, _options,
// _graph); the reading of C text it rests on (unix_deps_scan.cpp).
#pragma once
#include <cstddef>

constexpr std::size_t UNIX_DEPS_FILE_MAX = std::size_t{16} << 20;  // bytes of one file that are read
constexpr std::size_t UNIX_DEPS_PATH_MAX = 4096;                   // longer paths are taken as missing

enum UnixDepsStatus {
    UNIX_DEPS_OK,
    UNIX_DEPS_OPEN_ERROR,  // a file that exists could not be opened or read
    UNIX_DEPS_NO_MEMORY,
};

// Why unix_deps_build gave nothing.
struct UnixDepsFailure {
    UnixDepsStatus status;
    char name[UNIX_DEPS_PATH_MAX];  // for UNIX_DEPS_OPEN_ERROR: the path of the file
};

// The closure of one directory's candidate files.
struct UnixDeps;

// Told before each candidate is read, in order, so that a screen can say so.
struct UnixDepsProgress {
    void (*reading)(std::size_t candidate, void *data);
    void *data;
};

// Reads the count candidates (paths relative to the current directory, as
// the directory search found them) and every file they include, directly or
// through other files, wherever cc would find it with the compile options
// options: a quoted include in the including file's directory, then the
// -iquote directories, then the -I directories; an angle-bracket include in
// the -I directories only. options is split into words as the shell splits
// them; a word holding '$' or '`' is left to make and the shell, and skipped.
// What none of the directories holds, or holds as anything but a regular
// file (a directory, a FIFO, a device, a file of /proc or /sys), is left
// out. A candidate that cannot be read, or an included file that exists and
// cannot be read, ends the build: the result is null and *failure says why;
// so does running out of memory.
UnixDeps *unix_deps_build(const char *const *candidates, std::size_t count, const char *options,
                          UnixDepsFailure *failure, const UnixDepsProgress *progress = nullptr);
void unix_deps_free(UnixDeps *deps);

// Calls each(path, data) once for every file that the candidate includes,
// directly or through other files, in byte order of path: each file once
// however many paths lead to it, named by the shortest of the paths it was
// reached by (of two as short, the first in byte order). The candidate's own
// file is never given. Allocates nothing.
void unix_deps_each(UnixDeps *deps, std::size_t candidate, void (*each)(const char *path, void *data), void *data);
// Whether the candidate is to be asked about: every C source (a name ending
// in ".c" or ".C") is, whoever includes it; a header is when no other
// candidate includes it, directly or through other files, or when the
// candidates that include it are headers it includes, and it comes first of
// them in byte order of name.
bool unix_deps_asked(const UnixDeps *deps, std::size_t candidate);
// The file that includes the candidate directly, the first in byte order of
// path of those that do (the candidate itself apart), by its path as
// unix_deps_each names it; null when none does.
const char *unix_deps_includer(const UnixDeps *deps, std::size_t candidate);
// Whether the candidate defines main, as gen_defines_main tells.
bool unix_deps_defines_main(const UnixDeps *deps, std::size_t candidate);
// Whether the candidate is longer than UNIX_DEPS_FILE_MAX bytes; only that
// many were read.
bool unix_deps_too_large(const UnixDeps *deps, std::size_t candidate);

// One include line as the scan finds it.
struct UnixDepsInclude {
    const char *name;  // the name between the quotes or the angle brackets, line splices taken out
    std::size_t len;
    bool angle;  // <name>, not "name"
    bool next;   // #include_next: every later match counts too
};

// Calls each(line, data) for every #include, #include_next and #import line
// of text, in order: '#' (or "%:") first on its line after blanks and
// comments, blanks and comments after it, line splices anywhere; comments,
// strings and character constants elsewhere hide nothing and make nothing.
// Lines under #if are all given. An include of a macro is passed over.
void unix_deps_scan(const char *text, std::size_t len, void (*each)(const UnixDepsInclude *line, void *data),
                    void *data);

// Whether text defines a function main at file scope (outside comments,
// strings and preprocessor lines): "main" outside braces and parentheses,
// then a parameter list, then '{', with K&R parameter declarations allowed
// between the two.
bool gen_defines_main(const char *text, std::size_t len);
