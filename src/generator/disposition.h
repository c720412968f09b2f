// The per-file question "INSTRUCTIONS FOR".
#pragma once
#include <cstdint>

struct FileNode;

// Asks "INSTRUCTIONS FOR" the record's file until the user chooses
// ProjectLibrary, ExeProgram or Ignore; VIEW shows the file and asks again.
// The highlight starts on the item of the disposition first (0: the first item).
std::int16_t gen_ask_disposition(const FileNode *record, std::int16_t first = 0);
