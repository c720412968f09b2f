// The closure's storage: the strings its names are kept in, the tables that
// find a file, directory, context or path met before, and their release.
#include <algorithm>
#include <cstring>

#include "generator/unix/unix_deps_internal.h"
#include "support/mem.h"

namespace unix_deps_internal {

// Always gives false, so a caller can set the failure and return in one statement. The name is
// emptied because this failure concerns no particular file.
bool no_memory(Builder &b)
{
    b.failure->status = UNIX_DEPS_NO_MEMORY;
    b.failure->name[0] = '\0';
    return false;
}

// Gives false like no_memory, but keeps the name that failed.
bool open_error(Builder &b, const char *name)
{
    b.failure->status = UNIX_DEPS_OPEN_ERROR;
    // A name too long for the failure's array is cut to leave one byte for the ending zero.
    std::size_t len = std::min(std::strlen(name), sizeof b.failure->name - 1);
    std::memcpy(b.failure->name, name, len);
    b.failure->name[len] = '\0';
    return false;
}

// Appends a copy of text with a zero after it. The caller gets an offset into the strings, not a
// pointer, so it stays right if the array moves as it grows. On failure *at is left unset.
bool keep(Builder &b, const char *text, std::size_t len, std::size_t *at)
{
    Grow<char> &s = b.deps->strings;
    if (!s.reserve(s.size + len + 1))
        return false;
    *at = s.size;
    std::memcpy(s.data + s.size, text, len);
    s.data[s.size + len] = '\0';
    // The zero counts in the size: with size 10 and len 3, *at is 10, the zero goes to 13 and the
    // next string starts at 14.
    s.size += len + 1;
    return true;
}

namespace {

// An inode number is unique only within its device, so both go into the hash.
std::uint64_t id_hash(dev_t device, ino_t inode)
{
    return hash_ids(static_cast<std::uint64_t>(device), static_cast<std::uint64_t>(inode));
}

// The slot for the key whose hash is hash and that same(index) accepts, in
// slots of the entries hash_of(index) rehashes; null when the table cannot
// grow.
template <class HashOf, class Same>
std::uint32_t *slot_for(Builder &b, HashSlots &slots, HashOf hash_of, std::uint64_t hash, Same same)
{
    // Room is made before the search, since growing rehashes the entries and would leave a slot
    // found earlier pointing at the wrong place.
    if (!hash_slots_room(slots, hash_of)) {
        no_memory(b);
        return nullptr;
    }
    return hash_slot_of(slots, hash, same);
}

}  // namespace

// Two paths with the same device and inode lead to one slot. Null means the failure is already
// set.
std::uint32_t *file_slot(Builder &b, dev_t device, ino_t inode)
{
    const Grow<DepsFile> &files = b.deps->files;
    // This must hash an entry just as the key is hashed below, or a rehash would put it where no
    // search looks.
    auto hash_of = [&](std::uint32_t i) { return id_hash(files[i].device, files[i].inode); };
    auto same = [&](std::uint32_t i) { return files[i].device == device && files[i].inode == inode; };
    return slot_for(b, b.file_slots, hash_of, id_hash(device, inode), same);
}

std::uint32_t *dir_slot(Builder &b, dev_t device, ino_t inode)
{
    const Grow<DepsDir> &dirs = b.dirs;
    auto hash_of = [&](std::uint32_t i) { return id_hash(dirs[i].device, dirs[i].inode); };
    auto same = [&](std::uint32_t i) { return dirs[i].device == device && dirs[i].inode == inode; };
    return slot_for(b, b.dir_slots, hash_of, id_hash(device, inode), same);
}

std::uint32_t *dir_name_slot(Builder &b, const char *name, std::size_t len)
{
    const Grow<DepsDirName> &names = b.dir_names;
    auto hash_of = [&](std::uint32_t i) { return hash_bytes(str(b, names[i].name), names[i].len); };
    auto same = [&](std::uint32_t i) {
        // The lengths are compared first, so memcmp stays within both names.
        return names[i].len == len && std::memcmp(str(b, names[i].name), name, len) == 0;
    };
    return slot_for(b, b.dir_name_slots, hash_of, hash_bytes(name, len), same);
}

// The key is the pair: one file with two directories makes two contexts.
std::uint32_t *context_slot(Builder &b, std::uint32_t file, std::uint32_t dir)
{
    const Grow<DepsContext> &contexts = b.contexts;
    auto hash_of = [&](std::uint32_t i) { return hash_ids(contexts[i].file, contexts[i].dir); };
    auto same = [&](std::uint32_t i) { return contexts[i].file == file && contexts[i].dir == dir; };
    return slot_for(b, b.context_slots, hash_of, hash_ids(file, dir), same);
}

// Paths are compared byte by byte as given, so "a.h" and "./a.h" are two entries.
std::uint32_t *path_slot(Builder &b, const char *raw, std::size_t raw_len)
{
    const Grow<DepsPath> &paths = b.paths;
    auto hash_of = [&](std::uint32_t i) { return hash_bytes(str(b, paths[i].raw), paths[i].raw_len); };
    auto same = [&](std::uint32_t i) {
        return paths[i].raw_len == raw_len && std::memcmp(str(b, paths[i].raw), raw, raw_len) == 0;
    };
    return slot_for(b, b.path_slots, hash_of, hash_bytes(raw, raw_len), same);
}

// Releases only the builder's own tables. What b.deps holds is left for unix_deps_free.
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

}  // namespace unix_deps_internal

void unix_deps_free(UnixDeps *deps)
{
    if (deps == nullptr)
        return;
    deps->strings.release();
    deps->files.release();
    deps->edge_start.release();
    deps->edges.release();
    deps->candidate_file.release();
    deps->asked.release();
    deps->includer.release();
    deps->stack.release();
    deps->found.release();
    // The struct goes last, as the arrays released above are reached through it.
    mem_free(deps);
}
