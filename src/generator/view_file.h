// The file viewer's front end: a file read as DOS text, its tabs expanded,
// handed to the text viewer.
#pragma once
#include <cstddef>

constexpr std::size_t VIEW_BUFFER_SIZE = 64050;
constexpr std::size_t VIEW_LIMIT = 64000;
constexpr int TAB_WIDTH = 4;

// Shows the named file (opened by its spelling on disk when the inventory
// holds it) until the user leaves the viewer.
void gen_view_file(const char *name);
// Shows the file opened as open_name under title until the user leaves the
// viewer; a file that cannot be opened or held gives a message instead.
void gen_view_file_as(const char *open_name, const char *title);
