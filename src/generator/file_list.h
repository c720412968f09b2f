// The sorted file lists: the FileNode record, sorted insertion without
// duplicates, lookup, removal and the names to open files by.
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
    char *disk_name;         // the spelling found on disk, for opening; null in include records
    FileNode *prev;          // the record before this one in its list, or none
    std::size_t deps_index;  // the Unix scan's number for the file
    // The answer the file's question starts on, as the format's scan guessed
    // it from the text; 0 (no guess) starts it on the first item.
    std::int16_t guess;
};

// Upper-cases text in place and inserts it unless the list holds it already.
FileNode *gen_insert_sorted(FileNode *list, char *text);
// As gen_insert_sorted, a new record keeping disk_name as its spelling on
// disk; *held tells whether the list held the upper-cased name already.
FileNode *gen_insert_found(FileNode *list, char *text, const char *disk_name, bool *held);
FileNode *gen_find_node(FileNode *list, const char *name);
FileNode *gen_last_node(FileNode *list);
// Unlinks record from list and discards it with its include lists; a record
// that is not in the list (or none) changes nothing.
FileNode *gen_remove_node(FileNode *list, FileNode *record);
// As gen_remove_node for a record known to be in list, found through its
// prev link instead of a walk; returns the list's new head.
FileNode *gen_remove_member(FileNode *list, FileNode *record);
// Discards a whole list with the include lists of its records.
void gen_free_list(FileNode *list);

// What the lists tell an index kept beside them (the DOS scan's name index),
// so that it never holds a freed record.
struct ListWatch {
    void (*joined)();                   // a record joined an inventory
    void (*leaving)(FileNode *record);  // the record leaves its list and is freed
};
// From now on the lists tell watch of every such change; null: nobody.
void gen_watch_lists(const ListWatch *watch);

// The name to open the record's file by.
const char *gen_open_name(const FileNode *record);
// The on-disk spelling of the inventory file with this upper-cased name, or
// the name itself when the inventory does not hold it.
const char *gen_disk_name(const char *name);
