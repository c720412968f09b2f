// The Unix dependency closure: each candidate and each file it includes read
// once, its include lines resolved as cc resolves them, the files kept as a
// graph whose strongly connected parts tell which candidates are asked about.
#include "generator/unix/unix_deps.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/dos/file.h"
#include "support/mem.h"

namespace {

constexpr std::uint32_t NONE = UINT32_MAX;

// ---- Storage on the allocator seam

// A growable array of plain records.
template <class T> struct Grow {
    T *data = nullptr;
    std::size_t size = 0;
    std::size_t cap = 0;

    [[nodiscard]] bool reserve(std::size_t want)
    {
        if (want <= cap)
            return true;
        std::size_t next = std::max<std::size_t>(cap == 0 ? 16 : cap * 2, want);
        void *grown = mem_realloc(data, next * sizeof(T));
        if (grown == nullptr)
            return false;
        data = static_cast<T *>(grown);
        cap = next;
        return true;
    }
    [[nodiscard]] bool push(const T &value)
    {
        if (!reserve(size + 1))
            return false;
        data[size++] = value;
        return true;
    }
    void release()
    {
        mem_free(data);
        *this = Grow{};
    }
};

// An open-addressing table of entry indices (index + 1; 0 is an empty slot);
// the entries themselves live in a Grow array beside it.
struct Slots {
    std::uint32_t *slot = nullptr;
    std::size_t mask = 0;
    std::size_t used = 0;
    void release()
    {
        mem_free(slot);
        *this = Slots{};
    }
};

// The slot holding the entry that same(index) accepts, or the empty slot
// where such an entry goes.
template <class Same> std::uint32_t *slot_of(const Slots &s, std::uint64_t hash, Same same)
{
    for (std::size_t i = static_cast<std::size_t>(hash) & s.mask;; i = (i + 1) & s.mask) {
        std::uint32_t v = s.slot[i];
        if (v == 0 || same(v - 1))
            return &s.slot[i];
    }
}

// Room for one more entry, rehashing with hash_of(index) when the table grows.
template <class HashOf> [[nodiscard]] bool slots_room(Slots &s, HashOf hash_of)
{
    if (s.slot != nullptr && (s.used + 1) * 4 <= (s.mask + 1) * 3)
        return true;
    std::size_t cap = s.slot == nullptr ? 64 : (s.mask + 1) * 2;
    auto *fresh = static_cast<std::uint32_t *>(mem_calloc(cap, sizeof(std::uint32_t)));
    if (fresh == nullptr)
        return false;
    if (s.slot != nullptr) {
        for (std::size_t i = 0; i <= s.mask; ++i) {
            std::uint32_t v = s.slot[i];
            if (v == 0)
                continue;
            std::size_t at = static_cast<std::size_t>(hash_of(v - 1)) & (cap - 1);
            while (fresh[at] != 0)
                at = (at + 1) & (cap - 1);
            fresh[at] = v;
        }
    }
    mem_free(s.slot);
    s.slot = fresh;
    s.mask = cap - 1;
    return true;
}

std::uint64_t hash_bytes(const char *p, std::size_t len)
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < len; ++i)
        h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
    return h ^ (h >> 29);
}

std::uint64_t hash_ids(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 27);
}

// ---- Paths

bool better_name(const char *name, std::size_t len, const char *held, std::size_t held_len)
{
    return len < held_len || (len == held_len && std::memcmp(name, held, len) < 0);
}

// The path raw leads to, spelled shorter: empty and "." components dropped,
// each ".." taking away the component before it where that is a directory
// and no symbolic link (through a link ".." leads elsewhere, so it stays).
// An empty result is the current directory. False when it would not fit
// UNIX_DEPS_PATH_MAX bytes.
bool normalize(const char *raw, std::size_t raw_len, char *out, std::size_t *out_len)
{
    std::size_t used = 0;
    std::size_t root = 0;
    if (raw_len > 0 && raw[0] == '/')
        out[used++] = '/', root = 1;
    for (std::size_t at = 0; at < raw_len;) {
        while (at < raw_len && raw[at] == '/')
            ++at;
        std::size_t start = at;
        while (at < raw_len && raw[at] != '/')
            ++at;
        std::size_t len = at - start;
        if (len == 0 || (len == 1 && raw[start] == '.'))
            continue;
        if (len == 2 && raw[start] == '.' && raw[start + 1] == '.') {
            if (root == 1 && used == 1)
                continue;
            std::size_t last = used;
            while (last > root && out[last - 1] != '/')
                --last;
            bool last_is_up = used - last == 2 && out[last] == '.' && out[last + 1] == '.';
            if (used > root && !last_is_up) {
                out[used] = '\0';
                if (dos_is_directory(out)) {
                    used = last > root ? last - 1 : root;
                    continue;
                }
            }
        }
        std::size_t slash = used > root ? 1 : 0;
        if (used + slash + len >= UNIX_DEPS_PATH_MAX)
            return false;
        if (slash != 0)
            out[used++] = '/';
        std::memcpy(out + used, raw + start, len);
        used += len;
    }
    out[used] = '\0';
    *out_len = used;
    return true;
}

// The directory part of a normalized path: "" for the current directory.
std::size_t dir_length(const char *path, std::size_t len)
{
    while (len > 0 && path[len - 1] != '/')
        --len;
    return len > 1 ? len - 1 : len;  // "/x" keeps its "/"
}

// name as found in the directory dir (dir_len bytes, "" for the current one).
bool join(const char *dir, std::size_t dir_len, const char *name, std::size_t name_len, char *out, std::size_t *out_len)
{
    if (name[0] == '/')
        dir_len = 0;
    std::size_t slash = dir_len > 0 && dir[dir_len - 1] != '/' ? 1 : 0;
    if (dir_len + slash + name_len >= UNIX_DEPS_PATH_MAX)
        return false;
    std::memcpy(out, dir, dir_len);
    if (slash != 0)
        out[dir_len] = '/';
    std::memcpy(out + dir_len + slash, name, name_len);
    *out_len = dir_len + slash + name_len;
    out[*out_len] = '\0';
    return true;
}

// ---- The closure's records

struct DepsFile {
    dev_t device;
    ino_t inode;
    std::size_t name;  // offset in strings of its shortest path
    std::size_t name_len;
    std::size_t include_first;  // its lines in the builder's includes
    std::size_t include_count;
    std::size_t edge_first;  // the files it includes, in edges
    std::size_t edge_count;
    std::uint32_t mark;  // the last walk that reached it
    bool defines_main;
    bool too_large;
};

// A directory told apart by device and inode, with the shortest name known.
struct DepsDir {
    dev_t device;
    ino_t inode;
    std::size_t name;
    std::size_t name_len;
    std::uint32_t first_context;  // the contexts of files reached in it
};

// A directory name met as the directory of a path, and where it leads.
struct DepsDirName {
    std::size_t name;
    std::size_t len;
    std::uint32_t dir;
};

// A file as reached in one directory: the quoted includes of a file are
// looked up in the directory it was reached in.
struct DepsContext {
    std::uint32_t file;
    std::uint32_t dir;
    std::size_t base;  // in strings: the file's name in the directory
    std::size_t base_len;
    std::uint32_t next_in_dir;
    bool queued;
};

// A path tried, and what it led to: a file and its directory, or none.
struct DepsPath {
    std::size_t raw;
    std::size_t raw_len;
    std::uint32_t file;
    std::uint32_t dir;
};

struct DepsLine {
    std::size_t name;
    std::size_t len;
    bool angle;
    bool next;
};

struct DepsEdge {
    std::uint32_t from;
    std::uint32_t to;
};

struct DepsSpan {
    std::size_t at;
    std::size_t len;
};

}  // namespace

struct UnixDeps {
    Grow<char> strings;  // every name, each ended by NUL
    Grow<DepsFile> files;
    Grow<std::uint32_t> edges;
    Grow<std::uint32_t> candidate_file;
    Grow<bool> asked;
    Grow<std::uint32_t> stack;  // scratch for the walks, one slot a file
    Grow<std::uint32_t> found;
    std::uint32_t walk;
};

namespace {

struct Builder {
    UnixDeps *deps;
    UnixDepsFailure *failure;
    Grow<DepsLine> lines;
    Grow<DepsDir> dirs;
    Grow<DepsDirName> dir_names;
    Grow<DepsContext> contexts;
    Grow<DepsPath> paths;
    Grow<DepsEdge> edges;
    Grow<std::uint32_t> queue;
    std::size_t queue_head;
    Grow<DepsSpan> quote_dirs;  // -iquote
    Grow<DepsSpan> angle_dirs;  // -I
    Grow<char> text;            // the file being read
    Slots file_slots, dir_slots, dir_name_slots, context_slots, path_slots;
    bool lines_failed;  // memory ran out while the scan gave lines
};

const char *str(const Builder &b, std::size_t at) { return b.deps->strings.data + at; }

bool no_memory(Builder &b)
{
    b.failure->status = UNIX_DEPS_NO_MEMORY;
    b.failure->name[0] = '\0';
    return false;
}

bool open_error(Builder &b, const char *name)
{
    b.failure->status = UNIX_DEPS_OPEN_ERROR;
    std::size_t len = std::min(std::strlen(name), sizeof b.failure->name - 1);
    std::memcpy(b.failure->name, name, len);
    b.failure->name[len] = '\0';
    return false;
}

// Copies len bytes and a NUL into the strings; the offset goes to *at.
bool keep(Builder &b, const char *text, std::size_t len, std::size_t *at)
{
    Grow<char> &s = b.deps->strings;
    if (!s.reserve(s.size + len + 1))
        return false;
    *at = s.size;
    std::memcpy(s.data + s.size, text, len);
    s.data[s.size + len] = '\0';
    s.size += len + 1;
    return true;
}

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
    auto name_hash = [&](std::uint32_t i) {
        return hash_bytes(str(b, b.dir_names.data[i].name), b.dir_names.data[i].len);
    };
    if (!slots_room(b.dir_name_slots, name_hash))
        return no_memory(b);
    std::uint32_t *at = slot_of(b.dir_name_slots, hash_bytes(name, len), [&](std::uint32_t i) {
        return b.dir_names.data[i].len == len && std::memcmp(str(b, b.dir_names.data[i].name), name, len) == 0;
    });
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

    auto dir_hash = [&](std::uint32_t i) {
        return hash_ids(static_cast<std::uint64_t>(b.dirs.data[i].device),
                        static_cast<std::uint64_t>(b.dirs.data[i].inode));
    };
    if (!slots_room(b.dir_slots, dir_hash))
        return no_memory(b);
    std::uint32_t *id_at = slot_of(
        b.dir_slots, hash_ids(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)),
        [&](std::uint32_t i) { return b.dirs.data[i].device == st.st_dev && b.dirs.data[i].inode == st.st_ino; });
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
    auto hash_of = [&](std::uint32_t i) { return hash_ids(b.contexts.data[i].file, b.contexts.data[i].dir); };
    if (!slots_room(b.context_slots, hash_of))
        return no_memory(b);
    std::uint32_t *at = slot_of(b.context_slots, hash_ids(file, dir), [&](std::uint32_t i) {
        return b.contexts.data[i].file == file && b.contexts.data[i].dir == dir;
    });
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

Opened failed(bool) { return FAILED; }

// The file at path (normalized): the table's entry, made and read when it is
// new. A candidate that cannot be read is an error; an included name is
// missing where cc finds no file, and an error where it finds one that
// cannot be read.
Opened open_file(Builder &b, const char *path, const char *shown, bool candidate, std::uint32_t *file)
{
    struct stat st;
    int fd = dos_open_regular(path, &st);
    if (fd < 0) {
        int error = errno;
        if (error == ENOMEM)
            return failed(no_memory(b));
        bool absent = error == ENOENT || error == ENOTDIR || error == EISDIR || error == EINVAL;
        return !candidate && absent ? MISSING : failed(open_error(b, shown));
    }

    auto hash_of = [&](std::uint32_t i) {
        return hash_ids(static_cast<std::uint64_t>(b.deps->files.data[i].device),
                        static_cast<std::uint64_t>(b.deps->files.data[i].inode));
    };
    if (!slots_room(b.file_slots, hash_of)) {
        dos_close(fd);
        return failed(no_memory(b));
    }
    std::uint32_t *at =
        slot_of(b.file_slots, hash_ids(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)),
                [&](std::uint32_t i) {
                    return b.deps->files.data[i].device == st.st_dev && b.deps->files.data[i].inode == st.st_ino;
                });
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
            return failed(no_memory(b));
        if (!candidate && (error == EAGAIN || error == EWOULDBLOCK))
            return MISSING;  // a read that would wait: nothing a compiler could use
        return failed(open_error(b, shown));
    }
    const char *text = b.text.data;
    std::size_t size = static_cast<std::size_t>(len);
    std::size_t first = b.lines.size;
    unix_deps_scan(text, size, add_line, &b);
    if (b.lines_failed)
        return failed(no_memory(b));
    DepsFile record = {
        .device = st.st_dev,
        .inode = st.st_ino,
        .name = SIZE_MAX,
        .name_len = 0,
        .include_first = first,
        .include_count = b.lines.size - first,
        .edge_first = 0,
        .edge_count = 0,
        .mark = 0,
        .defines_main = candidate && gen_defines_main(text, size),
        .too_large = too_large,
    };
    if (!b.deps->files.push(record))
        return failed(no_memory(b));
    *file = static_cast<std::uint32_t>(b.deps->files.size - 1);
    *at = *file + 1;
    ++b.file_slots.used;
    return OPENED;
}

// The file at raw (a path as joined, relative to the current directory), or
// NONE in *file; each path is tried once.
bool try_path(Builder &b, const char *raw, std::size_t raw_len, std::uint32_t *file)
{
    auto hash_of = [&](std::uint32_t i) { return hash_bytes(str(b, b.paths.data[i].raw), b.paths.data[i].raw_len); };
    if (!slots_room(b.path_slots, hash_of))
        return no_memory(b);
    std::uint64_t hash = hash_bytes(raw, raw_len);
    std::uint32_t *at = slot_of(b.path_slots, hash, [&](std::uint32_t i) {
        return b.paths.data[i].raw_len == raw_len && std::memcmp(str(b, b.paths.data[i].raw), raw, raw_len) == 0;
    });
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

// Resolves each include line of the context's file as cc would in the
// context's directory. The file's name in the directory, after the
// directory's shortest name, is a path to it too.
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

// ---- Options

// Calls take(word, len, usable) for each word of options as the shell splits
// it; a word that make or the shell would expand is not usable.
template <class Take> bool split_words(const char *options, char *word, Take take)
{
    const char *p = options;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n')
            ++p;
        if (*p == '\0' || *p == '#')
            return true;
        std::size_t len = 0;
        bool usable = *p != '~';
        while (*p != '\0' && !(*p == ' ' || *p == '\t' || *p == '\n') && std::strchr(";&|<>()", *p) == nullptr) {
            char c = *p++;
            if (c == '$' || c == '`')
                usable = false;
            if (c == '\\') {
                if (*p == '\n')
                    ++p;
                else if (*p != '\0')
                    word[len++] = *p++;
            } else if (c == '\'') {
                for (; *p != '\0' && *p != '\''; ++p) {
                    usable = usable && *p != '$';
                    word[len++] = *p;
                }
                if (*p != '\0')
                    ++p;
            } else if (c == '"') {
                for (; *p != '\0' && *p != '"'; ++p) {
                    usable = usable && *p != '$' && *p != '`';
                    if (*p == '\\' && p[1] != '\0' && std::strchr("$`\"\\\n", p[1]) != nullptr) {
                        ++p;
                        if (*p == '\n')
                            continue;
                    }
                    word[len++] = *p;
                }
                if (*p != '\0')
                    ++p;
            } else {
                word[len++] = c;
            }
        }
        if (len == 0 && *p != '\0' && std::strchr(";&|<>()", *p) != nullptr) {
            ++p;
            continue;
        }
        word[len] = '\0';
        if (!take(word, len, usable))
            return false;
    }
}

bool add_search_dir(Builder &b, Grow<DepsSpan> &dirs, const char *word, std::size_t len)
{
    char path[UNIX_DEPS_PATH_MAX];
    std::size_t path_len;
    if (len == 0 || !normalize(word, len, path, &path_len))
        return true;
    std::size_t at;
    if (!keep(b, path, path_len, &at) || !dirs.push(DepsSpan{at, path_len}))
        return no_memory(b);
    return true;
}

// The -I and -iquote directories of options, in order.
bool read_options(Builder &b, const char *options)
{
    char *word = static_cast<char *>(mem_alloc(std::strlen(options) + 1));
    if (word == nullptr)
        return no_memory(b);
    Grow<DepsSpan> *pending = nullptr;  // the option whose directory is the next word
    bool done = split_words(options, word, [&](const char *w, std::size_t len, bool usable) {
        if (pending != nullptr) {
            Grow<DepsSpan> *dirs = pending;
            pending = nullptr;
            return !usable || add_search_dir(b, *dirs, w, len);
        }
        if (!usable)
            return true;
        if (std::strcmp(w, "-I") == 0)
            pending = &b.angle_dirs;
        else if (std::strcmp(w, "-iquote") == 0)
            pending = &b.quote_dirs;
        else if (std::strncmp(w, "-iquote", 7) == 0)
            return add_search_dir(b, b.quote_dirs, w + 7, len - 7);
        else if (std::strncmp(w, "-I", 2) == 0 && std::strcmp(w, "-I-") != 0)
            return add_search_dir(b, b.angle_dirs, w + 2, len - 2);
        return true;
    });
    mem_free(word);
    return done;
}

// ---- The finished graph

// The edges of each file gathered after it (edge_first, edge_count), each
// file once.
bool gather_edges(Builder &b)
{
    UnixDeps &d = *b.deps;
    std::size_t n = d.files.size;
    if (!d.edges.reserve(b.edges.size))
        return no_memory(b);
    for (std::size_t i = 0; i < b.edges.size; ++i)
        ++d.files.data[b.edges.data[i].from].edge_count;
    std::size_t at = 0;
    for (std::size_t f = 0; f < n; ++f) {
        d.files.data[f].edge_first = at;
        at += d.files.data[f].edge_count;
        d.files.data[f].edge_count = 0;
    }
    for (std::size_t i = 0; i < b.edges.size; ++i) {
        DepsFile &from = d.files.data[b.edges.data[i].from];
        d.edges.data[from.edge_first + from.edge_count++] = b.edges.data[i].to;
    }
    d.edges.size = b.edges.size;
    for (std::size_t f = 0; f < n; ++f) {
        DepsFile &from = d.files.data[f];
        std::size_t kept = 0;
        for (std::size_t e = 0; e < from.edge_count; ++e) {
            std::uint32_t to = d.edges.data[from.edge_first + e];
            if (d.files.data[to].mark == f + 1)
                continue;
            d.files.data[to].mark = static_cast<std::uint32_t>(f + 1);
            d.edges.data[from.edge_first + kept++] = to;
        }
        from.edge_count = kept;
    }
    for (std::size_t f = 0; f < n; ++f)
        d.files.data[f].mark = 0;
    return true;
}

// Which candidates are asked: the graph's strongly connected parts found by
// Tarjan's method (without recursion), then each part marked when a
// candidate in another part reaches it.
bool choose_asked(Builder &b, const char *const *candidates, std::size_t count)
{
    UnixDeps &d = *b.deps;
    std::size_t n = d.files.size;
    // order: the files part by part, parts in the order they finish (each
    // part's edges to other parts lead to parts finished before it).
    Grow<std::uint32_t> index, low, part, stack, order, part_start, calls, call_edge, first;
    Grow<bool> on_stack, has_candidate, reached;
    auto release = [&] {
        index.release(), low.release(), part.release(), stack.release(), order.release(), part_start.release();
        calls.release(), call_edge.release(), first.release(), on_stack.release(), has_candidate.release();
        reached.release();
    };
    if (!index.reserve(n) || !low.reserve(n) || !part.reserve(n) || !stack.reserve(n) || !order.reserve(n) ||
        !part_start.reserve(n + 1) || !calls.reserve(n) || !call_edge.reserve(n) || !on_stack.reserve(n) ||
        !first.reserve(n) || !has_candidate.reserve(n) || !reached.reserve(n) || !d.asked.reserve(count)) {
        release();
        return no_memory(b);
    }
    std::fill(index.data, index.data + n, NONE);
    std::fill(on_stack.data, on_stack.data + n, false);
    std::uint32_t counter = 0;
    std::uint32_t parts = 0;
    std::size_t stacked = 0;
    std::size_t done = 0;
    for (std::size_t c = 0; c < count; ++c) {
        std::uint32_t root = d.candidate_file.data[c];
        if (index.data[root] != NONE)
            continue;
        std::size_t depth = 0;
        auto enter = [&](std::uint32_t v) {
            index.data[v] = low.data[v] = counter++;
            stack.data[stacked++] = v;
            on_stack.data[v] = true;
            calls.data[depth] = v;
            call_edge.data[depth++] = 0;
        };
        enter(root);
        while (depth > 0) {
            std::uint32_t u = calls.data[depth - 1];
            const DepsFile &fu = d.files.data[u];
            if (call_edge.data[depth - 1] < fu.edge_count) {
                std::uint32_t w = d.edges.data[fu.edge_first + call_edge.data[depth - 1]++];
                if (index.data[w] == NONE)
                    enter(w);
                else if (on_stack.data[w])
                    low.data[u] = std::min(low.data[u], index.data[w]);
                continue;
            }
            if (--depth > 0)
                low.data[calls.data[depth - 1]] = std::min(low.data[calls.data[depth - 1]], low.data[u]);
            if (low.data[u] != index.data[u])
                continue;
            part_start.data[parts] = static_cast<std::uint32_t>(done);
            std::uint32_t v;
            do {
                v = stack.data[--stacked];
                on_stack.data[v] = false;
                part.data[v] = parts;
                order.data[done++] = v;
            } while (v != u);
            ++parts;
        }
    }
    part_start.data[parts] = static_cast<std::uint32_t>(done);
    std::fill(has_candidate.data, has_candidate.data + parts, false);
    std::fill(reached.data, reached.data + parts, false);
    std::fill(first.data, first.data + parts, NONE);
    for (std::size_t c = 0; c < count; ++c) {
        std::uint32_t p = part.data[d.candidate_file.data[c]];
        has_candidate.data[p] = true;
        if (first.data[p] == NONE || std::strcmp(candidates[c], candidates[first.data[p]]) < 0)
            first.data[p] = static_cast<std::uint32_t>(c);
    }
    for (std::uint32_t p = parts; p-- > 0;) {
        if (!has_candidate.data[p] && !reached.data[p])
            continue;
        for (std::size_t i = part_start.data[p]; i < part_start.data[p + 1]; ++i) {
            const DepsFile &f = d.files.data[order.data[i]];
            for (std::size_t e = 0; e < f.edge_count; ++e) {
                std::uint32_t q = part.data[d.edges.data[f.edge_first + e]];
                if (q != p)
                    reached.data[q] = true;
            }
        }
    }
    for (std::size_t c = 0; c < count; ++c) {
        std::uint32_t p = part.data[d.candidate_file.data[c]];
        d.asked.data[c] = !reached.data[p] && first.data[p] == c;
    }
    d.asked.size = count;
    release();
    return true;
}

void release_builder(Builder &b)
{
    b.lines.release();
    b.dirs.release();
    b.dir_names.release();
    b.contexts.release();
    b.paths.release();
    b.edges.release();
    b.queue.release();
    b.quote_dirs.release();
    b.angle_dirs.release();
    b.text.release();
    b.file_slots.release();
    b.dir_slots.release();
    b.dir_name_slots.release();
    b.context_slots.release();
    b.path_slots.release();
}

bool build(Builder &b, const char *const *candidates, std::size_t count, const char *options,
           const UnixDepsProgress *progress)
{
    UnixDeps &d = *b.deps;
    if (!read_options(b, options != nullptr ? options : ""))
        return false;
    if (!d.candidate_file.reserve(count))
        return no_memory(b);
    for (std::size_t c = 0; c < count; ++c) {
        if (progress != nullptr && progress->reading != nullptr)
            progress->reading(c, progress->data);
        char path[UNIX_DEPS_PATH_MAX];
        std::size_t len;
        std::uint32_t file;
        std::uint32_t dir;
        if (!normalize(candidates[c], std::strlen(candidates[c]), path, &len))
            return open_error(b, candidates[c]);
        if (open_file(b, path, candidates[c], true, &file) != OPENED || !offer_file_name(b, file, path, len) ||
            !dir_named(b, path, dir_length(path, len), &dir) || !reach_context(b, file, dir, path, len))
            return false;
        d.candidate_file.data[d.candidate_file.size++] = file;
    }
    while (b.queue_head < b.queue.size) {
        std::uint32_t context = b.queue.data[b.queue_head++];
        b.contexts.data[context].queued = false;
        if (!follow(b, context))
            return false;
    }
    std::size_t n = d.files.size;
    if (!d.stack.reserve(n) || !d.found.reserve(n))
        return no_memory(b);
    return gather_edges(b) && choose_asked(b, candidates, count);
}

}  // namespace

UnixDeps *unix_deps_build(const char *const *candidates, std::size_t count, const char *options,
                          UnixDepsFailure *failure, const UnixDepsProgress *progress)
{
    failure->status = UNIX_DEPS_OK;
    failure->name[0] = '\0';
    auto *deps = static_cast<UnixDeps *>(mem_alloc(sizeof(UnixDeps)));
    if (deps == nullptr) {
        failure->status = UNIX_DEPS_NO_MEMORY;
        return nullptr;
    }
    *deps = UnixDeps{};
    Builder b{};
    b.deps = deps;
    b.failure = failure;
    bool built = build(b, candidates, count, options, progress);
    release_builder(b);
    if (!built) {
        unix_deps_free(deps);
        return nullptr;
    }
    return deps;
}

void unix_deps_free(UnixDeps *deps)
{
    if (deps == nullptr)
        return;
    deps->strings.release();
    deps->files.release();
    deps->edges.release();
    deps->candidate_file.release();
    deps->asked.release();
    deps->stack.release();
    deps->found.release();
    mem_free(deps);
}

void unix_deps_each(UnixDeps *deps, std::size_t candidate, void (*each)(const char *path, void *data), void *data)
{
    DepsFile *files = deps->files.data;
    if (++deps->walk == 0) {
        for (std::size_t f = 0; f < deps->files.size; ++f)
            files[f].mark = 0;
        deps->walk = 1;
    }
    std::uint32_t walk = deps->walk;
    std::uint32_t start = deps->candidate_file.data[candidate];
    std::uint32_t *stack = deps->stack.data;
    std::uint32_t *found = deps->found.data;
    std::size_t depth = 0;
    std::size_t count = 0;
    files[start].mark = walk;
    stack[depth++] = start;
    while (depth > 0) {
        const DepsFile &f = files[stack[--depth]];
        for (std::size_t e = 0; e < f.edge_count; ++e) {
            std::uint32_t to = deps->edges.data[f.edge_first + e];
            if (files[to].mark == walk)
                continue;
            files[to].mark = walk;
            stack[depth++] = to;
            found[count++] = to;
        }
    }
    const char *strings = deps->strings.data;
    std::sort(found, found + count, [&](std::uint32_t a, std::uint32_t b) {
        return std::strcmp(strings + files[a].name, strings + files[b].name) < 0;
    });
    for (std::size_t i = 0; i < count; ++i)
        each(strings + files[found[i]].name, data);
}

bool unix_deps_asked(const UnixDeps *deps, std::size_t candidate) { return deps->asked.data[candidate]; }

bool unix_deps_defines_main(const UnixDeps *deps, std::size_t candidate)
{
    return deps->files.data[deps->candidate_file.data[candidate]].defines_main;
}

bool unix_deps_too_large(const UnixDeps *deps, std::size_t candidate)
{
    return deps->files.data[deps->candidate_file.data[candidate]].too_large;
}
