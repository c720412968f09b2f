// Directory search of the current directory by wildcard pattern and DOS
// attribute mask, with the entries delivered in byte order of their names.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr std::uint8_t FA_RDONLY = 0x01;
constexpr std::uint8_t FA_HIDDEN = 0x02;
constexpr std::uint8_t FA_SYSTEM = 0x04;
constexpr std::uint8_t FA_LABEL = 0x08;
constexpr std::uint8_t FA_DIREC = 0x10;
constexpr std::uint8_t FA_ARCH = 0x20;

struct DosEntry {
    const char *name;     // the name as it is spelled on disk
    long size;            // bytes; 0 for a directory
    std::uint8_t attrib;  // FA_ bits
};

struct DosSearch {
    DosEntry *entries;
    std::size_t count;
    std::size_t next;
    char *names;  // the entries' name texts, one after another
};

// Pattern match of one name, DOS style: the pattern and the name are each
// split at their last dot, and both halves must match; '*' stands for any
// run of bytes, '?' for one byte, letters match in either case.
bool dos_match(const char *pattern, const char *name);

// Collects the entries of the current directory that match the pattern:
// regular files, and directories when mask has FA_DIREC (symbolic links are
// followed; dangling links, FIFOs, sockets and devices never qualify); names
// starting with a dot only when mask has FA_HIDDEN. Returns 0, or -1 with
// errno set (ENOMEM, or what opening or reading the directory gave: a
// directory that cannot be read to its end gives no entries at all); search
// is then empty.
int dos_find_open(DosSearch *search, const char *pattern, std::uint8_t mask);
// The next entry in name order, or null when there is none left.
const DosEntry *dos_find_next(DosSearch *search);
void dos_find_close(DosSearch *search);
