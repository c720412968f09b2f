// The per-file question and the file viewer's front end.
#pragma once
#include <cstdint>

// Asks what to do with the file: ProjectLibrary, ExeProgram or Ignore.
std::int16_t gen_ask_disposition(const char *name);
// Shows the named file until the user leaves the viewer.
void gen_view_file(const char *name);
