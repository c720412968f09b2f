// The directory search that builds the inventory: every *.H and *.C entry a
// makefile can carry, in one sorted list.
#pragma once

struct FileNode;
struct MakeFormat;

// Takes what the format's scan must have before the search (the DOS scan's
// buffer) and collects every *.H and then every *.C file whose name the
// format can carry and whose size it takes; ends the process when that
// cannot be had or nothing was found.
FileNode *gen_build_inventory(const MakeFormat *format);
// Adds every suitable directory entry that matches pattern to list.
FileNode *gen_find_sources(FileNode *list, const char *pattern, const MakeFormat *format);
