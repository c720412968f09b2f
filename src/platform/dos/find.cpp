// Directory search: reads the whole directory once, keeps the entries that
// qualify and hands them out sorted by name.
#include "platform/dos/find.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos/ops.h"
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

// Stored entry during collection: offsets, since the name pool moves as it grows.
struct Collected {
    std::size_t name_offset;
    long size;
    std::uint8_t attrib;
};

void *grow(void *block, std::size_t *capacity, std::size_t needed, std::size_t unit)
{
    if (needed <= *capacity)
        return block;
    // Capacity counts units, not bytes, and doubles: from 16, a need of 40 gives 64. It changes
    // only when the allocation succeeds.
    std::size_t cap = *capacity == 0 ? 16 : *capacity;
    while (cap < needed)
        cap *= 2;
    void *bigger = mem_realloc(block, cap * unit);
    if (bigger != nullptr)
        *capacity = cap;
    return bigger;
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

// Overwrites *search without releasing what it held, so an earlier search must be closed first.
// Finding nothing is a success with a count of 0.
int dos_find_open(DosSearch *search, const char *pattern, std::uint8_t mask)
{
    *search = DosSearch{nullptr, 0, 0, nullptr};
    const DosOps &ops = dos_ops();
    DIR *dir = ops.opendir(".");
    if (dir == nullptr)
        return -1;

    Collected *found = nullptr;
    std::size_t found_cap = 0;
    std::size_t count = 0;
    char *names = nullptr;
    std::size_t names_cap = 0;
    std::size_t names_used = 0;
    int error = 0;

    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // is cleared before each call.
        errno = 0;
        const dirent *d = ops.readdir(dir);
        if (d == nullptr) {
            error = errno;  // 0 at the end of the directory
            break;
        }
        const char *name = d->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (name[0] == '.' && (mask & FA_HIDDEN) == 0)
            continue;
        if (!dos_match(pattern, name))
            continue;
        // An entry that cannot be looked at (a dangling link, or one gone
        // since the directory was read) is no file to take.
        struct stat st;
        // Flags of 0 follow links, so a link to a regular file is listed with its target's size
        // and mode.
        if (ops.fstatat(ops.dirfd(dir), name, &st, 0) != 0)
            continue;
        std::uint8_t attrib = 0;
        if (S_ISDIR(st.st_mode)) {
            // Directories need FA_DIREC in the mask; regular files pass without any bit for them.
            if ((mask & FA_DIREC) == 0)
                continue;
            attrib = FA_DIREC;
        } else if (S_ISREG(st.st_mode)) {
            attrib = FA_ARCH;
        } else {
            continue;
        }
        // Read-only means that no write bit is set for owner, group or others.
        if ((st.st_mode & 0222) == 0)
            attrib |= FA_RDONLY;
        if (name[0] == '.')
            attrib |= FA_HIDDEN;

        std::size_t len = std::strlen(name) + 1;
        void *f = grow(found, &found_cap, count + 1, sizeof(Collected));
        if (f == nullptr) {
            error = ENOMEM;
            break;
        }
        // Stored before the second grow, so that the cleanup frees the current block if that one
        // fails.
        found = static_cast<Collected *>(f);
        void *n = grow(names, &names_cap, names_used + len, 1);
        if (n == nullptr) {
            error = ENOMEM;
            break;
        }
        names = static_cast<char *>(n);
        std::memcpy(names + names_used, name, len);
        found[count] = Collected{names_used, S_ISDIR(st.st_mode) ? 0L : static_cast<long>(st.st_size), attrib};
        names_used += len;
        ++count;
    }
    ops.closedir(dir);  // what it reports changes nothing: the entries are read

    DosEntry *entries = nullptr;
    if (error == 0 && count > 0) {
        entries = static_cast<DosEntry *>(mem_alloc(count * sizeof(DosEntry)));
        if (entries == nullptr)
            error = ENOMEM;
    }
    // A failure partway discards everything collected; errno is set last because the calls before
    // it may change it.
    if (error != 0) {
        mem_free(found);
        mem_free(names);
        errno = error;
        return -1;
    }
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = DosEntry{names + found[i].name_offset, found[i].size, found[i].attrib};
    mem_free(found);
    // Byte order, unlike the matching, respects case: "Zed.c" comes before "alpha.c".
    std::sort(entries, entries + count,
              [](const DosEntry &a, const DosEntry &b) { return std::strcmp(a.name, b.name) < 0; });
    *search = DosSearch{entries, count, 0, names};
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
