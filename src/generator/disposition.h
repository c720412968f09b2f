// The per-file question "INSTRUCTIONS FOR".
#pragma once
#include <cstdint>

struct FileNode;

// Asks "INSTRUCTIONS FOR" the record's file until the user chooses
// ProjectLibrary, ExeProgram or Ignore; VIEW shows the file and asks again.
std::int16_t gen_ask_disposition(const FileNode *record);
