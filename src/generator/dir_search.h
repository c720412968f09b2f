// The directory search that builds the inventory: every *.H and *.C entry a
// makefile can carry, in one sorted list.
#pragma once

struct FileNode;
struct MakeFormat;

// The largest source the DOS format takes: the scan buffer less its NUL.
constexpr long MAX_SOURCE_SIZE = 65533;

// Allocates the scan buffer and collects every *.H and then every *.C file
// whose name the format can carry and whose size it takes; ends the process
// when the buffer cannot be had or nothing was found.
FileNode *gen_build_inventory(const MakeFormat *format);
// Adds every suitable directory entry that matches pattern to list.
FileNode *gen_find_sources(FileNode *list, const char *pattern, const MakeFormat *format);
