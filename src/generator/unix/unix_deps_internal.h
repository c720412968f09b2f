// What the closure's own files share and nothing else includes: its records,
// the closure and the builder that fills it, and the steps each file lends the others.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "generator/unix/unix_deps.h"
#include "support/grow.h"
#include "support/hash_slots.h"

namespace unix_deps_internal {

constexpr std::uint32_t NONE = UINT32_MAX;

// ---- Records

struct DepsFile {
    dev_t device;
    ino_t inode;
    std::size_t name;  // offset in strings of its shortest path
    std::size_t name_len;
    std::size_t include_first;  // its lines in the builder's includes
    std::size_t include_count;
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

}  // namespace unix_deps_internal

struct UnixDeps {
    Grow<char> strings;  // every name, each ended by NUL
    Grow<unix_deps_internal::DepsFile> files;
    // The files that file f includes, each once: edges[edge_start[f]] up to
    // edges[edge_start[f + 1]].
    Grow<std::size_t> edge_start;
    Grow<std::uint32_t> edges;
    Grow<std::uint32_t> candidate_file;
    Grow<bool> asked;
    Grow<std::uint32_t> includer;  // for each candidate: a file that includes it directly, or NONE
    Grow<std::uint32_t> stack;     // scratch for the walks, one slot a file
    Grow<std::uint32_t> found;
    std::uint32_t walk;
};

namespace unix_deps_internal {

// What the closure is built with, released when it is built.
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
    HashSlots file_slots, dir_slots, dir_name_slots, context_slots, path_slots;
    bool lines_failed;  // memory ran out while the scan gave lines
};

// ---- Storage (unix_deps_storage.cpp)

inline const char *str(const Builder &b, std::size_t at) { return b.deps->strings.data + at; }
// Each says why the build ends, in *b.failure, and gives false.
bool no_memory(Builder &b);
bool open_error(Builder &b, const char *name);
// Copies len bytes and a NUL into the strings; the offset goes to *at. False
// when memory runs out (not reported).
bool keep(Builder &b, const char *text, std::size_t len, std::size_t *at);
// The slot of each table that holds the record for the key, or the empty
// slot where it goes (filled by the caller, who counts it in used); null,
// with no_memory reported, when the table could not grow.
std::uint32_t *file_slot(Builder &b, dev_t device, ino_t inode);
std::uint32_t *dir_slot(Builder &b, dev_t device, ino_t inode);
std::uint32_t *dir_name_slot(Builder &b, const char *name, std::size_t len);
std::uint32_t *context_slot(Builder &b, std::uint32_t file, std::uint32_t dir);
std::uint32_t *path_slot(Builder &b, const char *raw, std::size_t raw_len);
void release_builder(Builder &b);

// ---- Paths (unix_deps_paths.cpp)

// Whether name is the better of two names for one file: shorter, or as
// short and first in byte order.
bool better_name(const char *name, std::size_t len, const char *held, std::size_t held_len);
// The path raw leads to, spelled shorter: empty and "." components dropped,
// each ".." taking away the component before it where that is a directory
// and no symbolic link (through a link ".." leads elsewhere, so it stays).
// An empty result is the current directory. False when it would not fit
// UNIX_DEPS_PATH_MAX bytes.
bool normalize(const char *raw, std::size_t raw_len, char *out, std::size_t *out_len);
// The directory part of a normalized path: "" for the current directory.
std::size_t dir_length(const char *path, std::size_t len);
// name as found in the directory dir (dir_len bytes, "" for the current
// one), into out; false when it would not fit UNIX_DEPS_PATH_MAX bytes.
bool join(const char *dir, std::size_t dir_len, const char *name, std::size_t name_len, char *out,
          std::size_t *out_len);

// ---- Records (unix_deps_records.cpp)

// Reads the candidate file (a path as the directory search gave it) and
// queues it to be followed; it becomes the closure's next candidate.
bool read_candidate(Builder &b, const char *candidate);
// Resolves each include line of the context's file as cc would in the
// context's directory, reading and queueing what it finds.
bool follow(Builder &b, std::uint32_t context);

// ---- Options (unix_deps_options.cpp)

// The -I and -iquote directories of options, in order, into b.angle_dirs
// and b.quote_dirs.
bool read_options(Builder &b, const char *options);

// ---- The finished graph (unix_deps_graph.cpp)

// The builder's edges gathered into the closure's, each file's once.
bool gather_edges(Builder &b);
// Which candidates are asked about, into b.deps->asked.
bool choose_asked(Builder &b, const char *const *candidates, std::size_t count);

}  // namespace unix_deps_internal
