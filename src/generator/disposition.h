// The per-file question and the file viewer's front end.
#pragma once
#include <cstddef>
#include <cstdint>

struct FileNode;

constexpr std::size_t VIEW_BUFFER_SIZE = 64050;
constexpr std::size_t VIEW_LIMIT = 64000;
constexpr int TAB_WIDTH = 4;

// Asks "INSTRUCTIONS FOR" the record's file until the user chooses
// ProjectLibrary, ExeProgram or Ignore; VIEW shows the file and asks again.
std::int16_t gen_ask_disposition(const FileNode *record);
// Shows the named file (opened by its spelling on disk when the inventory
// holds it) until the user leaves the viewer.
void gen_view_file(const char *name);
