// The per-file question "INSTRUCTIONS FOR".
#pragma once
#include <cstdint>

struct FileNode;
struct MakeFormat;

// Asks "INSTRUCTIONS FOR" the record's file, named as the format shows it,
// until the user chooses ProjectLibrary, ExeProgram or Ignore; VIEW shows
// the file and asks again. Each time the highlight starts on first (a
// disposition; 0 or any other value starts it on the first item).
std::int16_t gen_ask_disposition(const FileNode *record, const MakeFormat *format, std::int16_t first);
