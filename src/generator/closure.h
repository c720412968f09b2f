// The dependency closure: every local file that a source includes with
// quotes, directly or through the files it includes, for make's rules.
#pragma once
#include <cstddef>

constexpr std::size_t CLOSURE_PATH_MAX = 1024;  // longer paths are taken as missing

// Calls each(path, data) once for every file that the file at source (a path
// relative to the current directory) includes with quotes, directly or
// through other included files, and that exists where a C compiler looks for
// a quoted include without -I: the including file's directory, then the
// current directory. Paths are relative to the current directory, given in
// byte order; the source itself is never given, and include cycles end. A
// name that resolves to no file is left out and not followed.
void gen_closure(const char *source, void (*each)(const char *path, void *data), void *data);
// Forgets every file read so far, so that the next closure reads them again.
void gen_closure_reset();

// The path of name as it stands in dir (a path relative to the current
// directory ending in '/', or empty): "." and empty components dropped, each
// ".." taking away the component before it when that names a directory on
// disk that is no symbolic link (through a link, or where nothing is, ".."
// stays, so that the path leads where the compiler's open leads). False when
// the result would not fit CLOSURE_PATH_MAX bytes.
bool gen_closure_join(const char *dir, const char *name, char *out);
