// Directory search: reads the whole directory once, keeps the entries that
// qualify and hands them out sorted by name.
#include "platform/dos/find.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos/ops.h"
#include "support/grow.h"
#include "support/mem.h"

namespace {

// Collects the matching entries of the current directory in one go, so that later calls only step
// through a sorted array. While reading, names go into one growing pool and records refer to them
// by offset; once the pool stops moving, the offsets become pointers. A search is opened, stepped
// and then closed, and closing releases both the array and the pool. Matching ignores the case of
// ASCII letters only.
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Wildcard match of the byte range [n, n_end) against [p, p_end).
bool match_part(const char *p, const char *p_end, const char *n, const char *n_end)
{
    const char *star = nullptr;
    const char *resume = nullptr;
    while (n < n_end) {
        if (p < p_end && *p == '*') {
            star = ++p;
            resume = n;
        } else if (p < p_end && (*p == '?' || fold(*p) == fold(*n))) {
            ++p;
            ++n;
        } else if (star != nullptr) {
            // On a mismatch the latest star takes one more character and matching restarts behind
            // it. With "A*C" and "abcbc", the star first ends at the middle c, then stretches to
            // "bcb" so that C meets the last one.
            p = star;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "*" accepts an empty part.
    while (p < p_end && *p == '*')
        ++p;
    return p == p_end;
}

// An entry kept while the directory is read: its name by offset, since the
// name pool moves as it grows.
struct Collected {
    std::size_t name_offset;
    long size;
    std::uint8_t attrib;
};

// What a search collects: the entries that qualify and their names, one
// after another with their terminating nulls.
struct Collection {
    Grow<Collected> found;
    Grow<char> names;
};

// Whether the name is one the search looks at: not . or .., hidden only when
// the mask has FA_HIDDEN, and matching the pattern.
bool name_qualifies(const char *name, const char *pattern, std::uint8_t mask)
{
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    if (name[0] == '.' && (mask & FA_HIDDEN) == 0)
        return false;
    return dos_match(pattern, name);
}

// The entry's size and FA_ attributes, through links, when it is a regular
// file or (with FA_DIREC in the mask) a directory; false for anything else:
// FIFOs, sockets, devices, and an entry that cannot be looked at (a dangling
// link, or one gone since the directory was read).
bool classify(const DosOps &ops, DIR *dir, const char *name, std::uint8_t mask, long *size, std::uint8_t *attrib)
{
    struct stat st;
    if (ops.fstatat(ops.dirfd(dir), name, &st, 0) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        if ((mask & FA_DIREC) == 0)
            return false;
        *size = 0;
        *attrib = FA_DIREC;
    } else if (S_ISREG(st.st_mode)) {
        *size = static_cast<long>(st.st_size);
        *attrib = FA_ARCH;
    } else {
        return false;
    }
    if ((st.st_mode & 0222) == 0)
        *attrib |= FA_RDONLY;
    if (name[0] == '.')
        *attrib |= FA_HIDDEN;
    return true;
}

// Adds the name, its size and attributes to the collection; false when
// memory runs out.
bool collect(Collection *c, const char *name, long size, std::uint8_t attrib)
{
    std::size_t offset = c->names.size;
    return c->names.append(name, std::strlen(name) + 1) && c->found.push(Collected{offset, size, attrib});
}

// Reads the directory to its end and collects every entry that qualifies:
// 0, or the errno value of a failed read (ENOMEM when memory runs out).
int read_entries(const DosOps &ops, DIR *dir, const char *pattern, std::uint8_t mask, Collection *c)
{
    for (;;) {
        errno = 0;
        const dirent *d = ops.readdir(dir);
        if (d == nullptr)
            return errno;  // 0 at the end of the directory
        const char *name = d->d_name;
        long size = 0;
        std::uint8_t attrib = 0;
        if (!name_qualifies(name, pattern, mask) || !classify(ops, dir, name, mask, &size, &attrib))
            continue;
        if (!collect(c, name, size, attrib))
            return ENOMEM;
    }
}

// The collected entries as a block of DosEntry pointing into the name pool,
// sorted by name; null when memory runs out.
DosEntry *sorted_entries(const Collection &c)
{
    auto *entries = static_cast<DosEntry *>(mem_alloc(c.found.size * sizeof(DosEntry)));
    if (entries == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < c.found.size; ++i) {
        const Collected &f = c.found[i];
        entries[i] = DosEntry{c.names.data + f.name_offset, f.size, f.attrib};
    }
    std::sort(entries, entries + c.found.size,
              [](const DosEntry &a, const DosEntry &b) { return std::strcmp(a.name, b.name) < 0; });
    return entries;
}

}  // namespace

bool dos_match(const char *pattern, const char *name)
{
    const char *p_end = pattern + std::strlen(pattern);
    const char *n_end = name + std::strlen(name);
    // Both sides split at their last dot and each half must match. "*.*" therefore takes
    // "Makefile", whose extension is empty, while "*" alone refuses "main.c".
    const char *p_dot = std::strrchr(pattern, '.');
    const char *n_dot = std::strrchr(name, '.');
    const char *p_base_end = p_dot != nullptr ? p_dot : p_end;
    const char *n_base_end = n_dot != nullptr ? n_dot : n_end;
    const char *p_ext = p_dot != nullptr ? p_dot + 1 : p_end;
    const char *n_ext = n_dot != nullptr ? n_dot + 1 : n_end;
    return match_part(pattern, p_base_end, name, n_base_end) && match_part(p_ext, p_end, n_ext, n_end);
}

int dos_find_open(DosSearch *search, const char *pattern, std::uint8_t mask)
{
    *search = DosSearch{nullptr, 0, 0, nullptr};
    const DosOps &ops = dos_ops();
    DIR *dir = ops.opendir(".");
    if (dir == nullptr)
        return -1;
    Collection c;
    int error = read_entries(ops, dir, pattern, mask, &c);
    ops.closedir(dir);  // what it reports changes nothing: the entries are read

    DosEntry *entries = nullptr;
    if (error == 0 && c.found.size > 0) {
        entries = sorted_entries(c);
        if (entries == nullptr)
            error = ENOMEM;
    }
    std::size_t count = c.found.size;
    c.found.release();
    if (error != 0) {
        c.names.release();
        errno = error;
        return -1;
    }
    *search = DosSearch{entries, count, 0, c.names.data};
    return 0;
}

const DosEntry *dos_find_next(DosSearch *search)
{
    if (search->next >= search->count)
        return nullptr;
    // The entry stays owned by the search and is valid until dos_find_close.
    return &search->entries[search->next++];
}

void dos_find_close(DosSearch *search)
{
    // The names of all entries point into the pool, so they end here too; after the reset,
    // dos_find_next returns null.
    mem_free(search->entries);
    mem_free(search->names);
    *search = DosSearch{nullptr, 0, 0, nullptr};
}
