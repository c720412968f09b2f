// The closure's records made: each file read once and its include lines
// kept, each name resolved as cc resolves it, the files and directories met.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "generator/unix/unix_deps_internal.h"
#include "platform/dos/file.h"

namespace unix_deps_internal {

namespace {

void add_line(const UnixDepsInclude *line, void *data)
{
    auto &b = *static_cast<Builder *>(data);
    std::size_t at;
    if (b.lines_failed || !keep(b, line->name, line->len, &at) ||
        !b.lines.push(DepsLine{at, line->len, line->angle, line->next}))
        b.lines_failed = true;
}

bool enqueue(Builder &b, std::uint32_t context)
{
    b.contexts.data[context].queued = true;
    return b.queue.push(context) || no_memory(b);
}

// The shorter of the file's name and path becomes its name.
bool offer_file_name(Builder &b, std::uint32_t file, const char *path, std::size_t len)
{
    DepsFile &f = b.deps->files.data[file];
    if (f.name != SIZE_MAX && !better_name(path, len, str(b, f.name), f.name_len))
        return true;
    std::size_t at;
    if (!keep(b, path, len, &at))
        return no_memory(b);
    b.deps->files.data[file].name = at;
    b.deps->files.data[file].name_len = len;
    return true;
}

// As offer_file_name for a directory; when it takes a shorter name, the
// files reached in it are looked at again, since their quoted includes now
// have shorter paths.
bool offer_dir_name(Builder &b, std::uint32_t dir, const char *name, std::size_t len)
{
    DepsDir &d = b.dirs.data[dir];
    if (d.name != SIZE_MAX && !better_name(name, len, str(b, d.name), d.name_len))
        return true;
    std::size_t at;
    if (!keep(b, name, len, &at))
        return no_memory(b);
    b.dirs.data[dir].name = at;
    b.dirs.data[dir].name_len = len;
    for (std::uint32_t c = b.dirs.data[dir].first_context; c != NONE; c = b.contexts.data[c].next_in_dir)
        if (!b.contexts.data[c].queued && !enqueue(b, c))
            return false;
    return true;
}

// The directory whose path is name (len bytes, "" for the current one).
bool dir_named(Builder &b, const char *name, std::size_t len, std::uint32_t *dir)
{
    std::uint32_t *at = dir_name_slot(b, name, len);
    if (at == nullptr)
        return false;
    if (*at != 0) {
        *dir = b.dir_names.data[*at - 1].dir;
        return true;
    }
    struct stat st;
    char path[UNIX_DEPS_PATH_MAX];
    std::memcpy(path, len == 0 ? "." : name, len == 0 ? 1 : len);
    path[len == 0 ? 1 : len] = '\0';
    int fd = dos_open_regular(path, &st);
    if (fd >= 0)
        dos_close(fd);
    if (fd >= 0 || errno != EISDIR) {
        // Not to be told apart: a directory of its own, which no other matches.
        st.st_dev = static_cast<dev_t>(-1);
        st.st_ino = static_cast<ino_t>(b.dirs.size);
    }

    std::uint32_t *id_at = dir_slot(b, st.st_dev, st.st_ino);
    if (id_at == nullptr)
        return false;
    if (*id_at == 0) {
        if (!b.dirs.push(DepsDir{st.st_dev, st.st_ino, SIZE_MAX, 0, NONE}))
            return no_memory(b);
        *id_at = static_cast<std::uint32_t>(b.dirs.size);
        ++b.dir_slots.used;
    }
    *dir = *id_at - 1;

    std::size_t kept;
    if (!keep(b, name, len, &kept) || !b.dir_names.push(DepsDirName{kept, len, *dir}))
        return no_memory(b);
    *at = static_cast<std::uint32_t>(b.dir_names.size);
    ++b.dir_name_slots.used;
    return offer_dir_name(b, *dir, name, len);
}

// The context of file reached in dir as the last part of path, made and
// queued when it is new.
bool reach_context(Builder &b, std::uint32_t file, std::uint32_t dir, const char *path, std::size_t len)
{
    std::uint32_t *at = context_slot(b, file, dir);
    if (at == nullptr)
        return false;
    if (*at != 0)
        return true;
    std::size_t base_len = len - dir_length(path, len);
    if (base_len > 0 && path[len - base_len] == '/')
        --base_len;
    std::size_t base;
    if (!keep(b, path + len - base_len, base_len, &base) ||
        !b.contexts.push(DepsContext{file, dir, base, base_len, b.dirs.data[dir].first_context, false}))
        return no_memory(b);
    std::uint32_t context = static_cast<std::uint32_t>(b.contexts.size - 1);
    *at = context + 1;
    ++b.context_slots.used;
    b.dirs.data[dir].first_context = context;
    return enqueue(b, context);
}

// Reads the open file whole into b.text, up to UNIX_DEPS_FILE_MAX bytes;
// -1 with errno set when a read fails.
long read_whole(Builder &b, int fd, const struct stat &st, bool *too_large)
{
    std::size_t hint = std::min(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), UNIX_DEPS_FILE_MAX) + 2;
    if (!b.text.reserve(std::max<std::size_t>(hint, 4096))) {
        errno = ENOMEM;
        return -1;
    }
    std::size_t got = 0;
    for (;;) {
        if (got == b.text.cap && !b.text.reserve(std::min(b.text.cap * 2, UNIX_DEPS_FILE_MAX + 1))) {
            errno = ENOMEM;
            return -1;
        }
        std::size_t room = std::min(b.text.cap, UNIX_DEPS_FILE_MAX + 1) - got;
        long n = dos_read(fd, b.text.data + got, room);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
        if (got > UNIX_DEPS_FILE_MAX)
            break;
    }
    *too_large = got > UNIX_DEPS_FILE_MAX;
    return static_cast<long>(std::min(got, UNIX_DEPS_FILE_MAX));
}

enum Opened { OPENED, MISSING, FAILED };

// Each says why the build ends and gives FAILED.
Opened out_of_memory(Builder &b)
{
    no_memory(b);
    return FAILED;
}

Opened unreadable(Builder &b, const char *shown)
{
    open_error(b, shown);
    return FAILED;
}

// The file at path (normalized): the table's entry, made and read when it is
// new. A candidate that cannot be read is an error. An included name that
// leads to no readable regular file (nothing there, a loop of links, a name
// too long, a device, a file of /proc or /sys, no read permission) is a
// header cc would not find: braxol reads include lines under any #if, and
// cc, where it does include such a name, stops with its own message.
Opened open_file(Builder &b, const char *path, const char *shown, bool candidate, std::uint32_t *file)
{
    struct stat st;
    int fd = dos_open_regular(path, &st);
    if (fd < 0) {
        int error = errno;
        if (error == ENOMEM)
            return out_of_memory(b);
        return candidate ? unreadable(b, shown) : MISSING;
    }

    std::uint32_t *at = file_slot(b, st.st_dev, st.st_ino);
    if (at == nullptr) {
        dos_close(fd);
        return FAILED;
    }
    if (*at != 0) {
        dos_close(fd);
        *file = *at - 1;
        return OPENED;
    }

    bool too_large = false;
    long len = read_whole(b, fd, st, &too_large);
    int error = errno;
    dos_close(fd);
    if (len < 0) {
        if (error == ENOMEM)
            return out_of_memory(b);
        return candidate ? unreadable(b, shown) : MISSING;
    }
    const char *text = b.text.data;
    std::size_t size = static_cast<std::size_t>(len);
    std::size_t first = b.lines.size;
    unix_deps_scan(text, size, add_line, &b);
    if (b.lines_failed)
        return out_of_memory(b);
    DepsFile record = {
        .device = st.st_dev,
        .inode = st.st_ino,
        .name = SIZE_MAX,
        .name_len = 0,
        .include_first = first,
        .include_count = b.lines.size - first,
        .mark = 0,
        .defines_main = candidate && gen_defines_main(text, size),
        .too_large = too_large,
    };
    if (!b.deps->files.push(record))
        return out_of_memory(b);
    *file = static_cast<std::uint32_t>(b.deps->files.size - 1);
    *at = *file + 1;
    ++b.file_slots.used;
    return OPENED;
}

// The file at raw (a path as joined, relative to the current directory), or
// NONE in *file; each path is tried once.
bool try_path(Builder &b, const char *raw, std::size_t raw_len, std::uint32_t *file)
{
    std::uint32_t *at = path_slot(b, raw, raw_len);
    if (at == nullptr)
        return false;
    if (*at != 0) {
        *file = b.paths.data[*at - 1].file;
        return true;
    }

    *file = NONE;
    std::uint32_t dir = NONE;
    char path[UNIX_DEPS_PATH_MAX];
    std::size_t len;
    if (normalize(raw, raw_len, path, &len)) {
        Opened opened = open_file(b, path, path, false, file);
        if (opened == FAILED)
            return false;
        if (opened == MISSING)
            *file = NONE;
        else if (!offer_file_name(b, *file, path, len) || !dir_named(b, path, dir_length(path, len), &dir) ||
                 !reach_context(b, *file, dir, path, len))
            return false;
    }
    // Nothing above adds a path, so the slot found is still the one.
    std::size_t kept;
    if (!keep(b, raw, raw_len, &kept) || !b.paths.push(DepsPath{kept, raw_len, *file, dir}))
        return no_memory(b);
    *at = static_cast<std::uint32_t>(b.paths.size);
    ++b.path_slots.used;
    return true;
}

// Looks for name in dir (a name in strings, or the current directory); a
// file found becomes one that from includes. *found tells whether one was.
bool look_in(Builder &b, std::uint32_t from, const char *dir, std::size_t dir_len, const char *name,
             std::size_t name_len, bool *found)
{
    char raw[UNIX_DEPS_PATH_MAX];
    std::size_t raw_len;
    *found = false;
    if (!join(dir, dir_len, name, name_len, raw, &raw_len))
        return true;
    std::uint32_t file;
    if (!try_path(b, raw, raw_len, &file))
        return false;
    if (file == NONE)
        return true;
    *found = true;
    return b.edges.push(DepsEdge{from, file}) || no_memory(b);
}

}  // namespace

bool read_candidate(Builder &b, const char *candidate)
{
    char path[UNIX_DEPS_PATH_MAX];
    std::size_t len;
    std::uint32_t file;
    std::uint32_t dir;
    if (!normalize(candidate, std::strlen(candidate), path, &len))
        return open_error(b, candidate);
    if (open_file(b, path, candidate, true, &file) != OPENED || !offer_file_name(b, file, path, len) ||
        !dir_named(b, path, dir_length(path, len), &dir) || !reach_context(b, file, dir, path, len))
        return false;
    Grow<std::uint32_t> &candidates = b.deps->candidate_file;
    candidates.data[candidates.size++] = file;
    return true;
}

// The file's name in the directory, after the directory's shortest name, is
// a path to it too.
bool follow(Builder &b, std::uint32_t context)
{
    std::uint32_t file = b.contexts.data[context].file;
    std::uint32_t dir = b.contexts.data[context].dir;
    char path[UNIX_DEPS_PATH_MAX];
    std::size_t path_len;
    const DepsContext &c = b.contexts.data[context];
    if (join(str(b, b.dirs.data[dir].name), b.dirs.data[dir].name_len, str(b, c.base), c.base_len, path, &path_len) &&
        !offer_file_name(b, file, path, path_len))
        return false;
    std::size_t first = b.deps->files.data[file].include_first;
    std::size_t count = b.deps->files.data[file].include_count;
    for (std::size_t i = first; i < first + count; ++i) {
        // Copies, since what the lookups add may move the strings.
        DepsLine line = b.lines.data[i];
        char name[UNIX_DEPS_PATH_MAX];
        std::memcpy(name, str(b, line.name), line.len + 1);
        bool found = false;
        if (name[0] == '/') {
            if (!look_in(b, file, "", 0, name, line.len, &found))
                return false;
            continue;
        }
        if (!line.angle) {
            char here[UNIX_DEPS_PATH_MAX];
            std::size_t here_len = b.dirs.data[dir].name_len;
            std::memcpy(here, str(b, b.dirs.data[dir].name), here_len + 1);
            if (!look_in(b, file, here, here_len, name, line.len, &found))
                return false;
        }
        for (int chain = line.angle ? 1 : 0; chain < 2 && (!found || line.next); ++chain) {
            const Grow<DepsSpan> &dirs = chain == 0 ? b.quote_dirs : b.angle_dirs;
            for (std::size_t d = 0; d < dirs.size && (!found || line.next); ++d) {
                char there[UNIX_DEPS_PATH_MAX];
                DepsSpan span = dirs.data[d];
                std::memcpy(there, str(b, span.at), span.len + 1);
                bool here_found;
                if (!look_in(b, file, there, span.len, name, line.len, &here_found))
                    return false;
                found = found || here_found;
            }
        }
    }
    return true;
}

}  // namespace unix_deps_internal
