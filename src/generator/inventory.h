// The source inventory: the sorted lists of found files and include names,
// the directory search and the include scan.
#pragma once
#include <cstddef>
#include <cstdint>

// One found source file or one include name; lists are singly linked, kept in
// ascending byte order of name and free of duplicates.
struct FileNode {
    char *name;  // upper-cased
    std::int16_t disposition;
    FileNode *angle_includes;
    FileNode *quoted_includes;
    FileNode *next;
    char *disk_name;  // the spelling found on disk, for opening; null in include records
    FileNode *prev;   // the record before this one in its list, or none
};

constexpr std::size_t SCAN_BUFFER_SIZE = 65534;
constexpr long MAX_SOURCE_SIZE = 65533;
constexpr std::size_t MAX_INCLUDE_NAME = 255;

// Allocates the scan buffer and collects every *.H and then every *.C file;
// ends the process when the buffer cannot be had or nothing was found.
FileNode *gen_build_inventory();
// Adds every suitable directory entry that matches pattern to list.
FileNode *gen_find_sources(FileNode *list, const char *pattern);
// Upper-cases text in place and inserts it unless the list holds it already.
FileNode *gen_insert_sorted(FileNode *list, char *text);
FileNode *gen_find_node(FileNode *list, const char *name);
FileNode *gen_last_node(FileNode *list);
// Unlinks record from list and discards it with its include lists; a record
// that is not in the list (or none) changes nothing.
FileNode *gen_remove_node(FileNode *list, FileNode *record);
// Discards a whole list with the include lists of its records.
void gen_free_list(FileNode *list);

// Reads the record's file into the scan buffer and scans it. Returns the
// record that follows it in the inventory once the scan is done, which is
// also right when the file named itself and its record is gone.
FileNode *gen_scan_file(FileNode *record);
// Records the include names of text (NUL-terminated) in record's lists and
// takes every named record out of the inventory; returns as gen_scan_file.
FileNode *gen_scan_includes(FileNode *record, const char *text);
// The name of the directive that starts at directive (its '#'), or an empty
// text; the text lives until the next call.
char *gen_quoted_name(const char *directive);
char *gen_angle_name(const char *directive);

// The name to open the record's file by.
const char *gen_open_name(const FileNode *record);
// The on-disk spelling of the inventory file with this upper-cased name, or
// the name itself when the inventory does not hold it.
const char *gen_disk_name(const char *name);
