// The dependency closure: a table of the files met while following quoted
// includes, each read once, and the walk over it for one source.
#include "generator/closure.h"

#include <cstring>

#include "generator/file_list.h"
#include "generator/include_scan.h"
#include "generator/makefile_bytes.h"
#include "generator/makefile_unix.h"
#include "generator/messages.h"
#include "generator/state.h"
#include "platform/dos/file.h"
#include "support/mem.h"

namespace {

// One path met while following includes, whether or not a file stands there.
struct ClosureFile {
    char *path;
    bool exists;                // a regular file that could be opened
    char *includes;             // its quoted include names, each ended by NUL
    std::size_t includes_size;  // bytes of includes
    unsigned long walk;         // the last walk that reached it
};

struct ClosureTable {
    ClosureFile **files;  // in byte order of path
    std::size_t count;
    std::size_t capacity;
    ClosureFile **stack;  // the walk's files still to follow
    std::size_t stack_capacity;
    unsigned char *buffer;  // one file's text
    std::size_t buffer_size;
    unsigned long walk;
};

ClosureTable g_table = {nullptr, 0, 0, nullptr, 0, nullptr, 0, 0};

void *take(void *block, std::size_t size)
{
    void *grown = mem_realloc(block, size);
    if (grown == nullptr)
        gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
    return grown;
}

void add_include(ClosureFile *file, const char *name)
{
    std::size_t len = std::strlen(name) + 1;
    file->includes = static_cast<char *>(take(file->includes, file->includes_size + len));
    std::memcpy(file->includes + file->includes_size, name, len);
    file->includes_size += len;
}

// Opens the file at file->path and keeps its quoted include names; the text
// is read as the include scan reads a source, whole up to the largest source.
void read_file(ClosureFile *file)
{
    int handle = dos_open(file->path);
    if (handle < 0)
        return;
    file->exists = true;
    std::size_t got = 0;
    ScanRead read = gen_read_text(handle, static_cast<std::size_t>(UNIX_LARGEST_SOURCE), &g_table.buffer,
                                  &g_table.buffer_size, &got);
    dos_close(handle);
    if (read == ScanRead::NoMemory)
        gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
    if (read != ScanRead::Done)
        return;
    const char *text = reinterpret_cast<const char *>(g_table.buffer);
    for (const char *p = gen_next_directive(text, text); p != nullptr; p = gen_next_directive(text, p + 1)) {
        const char *name = gen_quoted_name(p);
        if (name[0] != '\0' && !gen_unusable_name(name))
            add_include(file, name);
    }
}

// The table's entry for path, made and read when it is new.
ClosureFile *file_at(const char *path)
{
    std::size_t low = 0;
    std::size_t high = g_table.count;
    while (low < high) {
        std::size_t mid = (low + high) / 2;
        int c = std::strcmp(g_table.files[mid]->path, path);
        if (c == 0)
            return g_table.files[mid];
        if (c < 0)
            low = mid + 1;
        else
            high = mid;
    }
    if (g_table.count == g_table.capacity) {
        std::size_t capacity = g_table.capacity == 0 ? 64 : g_table.capacity * 2;
        g_table.files = static_cast<ClosureFile **>(take(g_table.files, capacity * sizeof(ClosureFile *)));
        g_table.capacity = capacity;
    }
    auto *file = static_cast<ClosureFile *>(take(nullptr, sizeof(ClosureFile)));
    std::size_t len = std::strlen(path) + 1;
    char *copy = static_cast<char *>(mem_alloc(len));
    if (copy == nullptr) {
        mem_free(file);
        gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
    }
    std::memcpy(copy, path, len);
    *file = ClosureFile{copy, false, nullptr, 0, 0};
    std::memmove(g_table.files + low + 1, g_table.files + low, (g_table.count - low) * sizeof(ClosureFile *));
    g_table.files[low] = file;
    ++g_table.count;
    read_file(file);
    return file;
}

// The file that a quoted include of name in the file at includer opens: the
// one beside the includer, else the one in the current directory, else none.
ClosureFile *resolve(const char *includer, const char *name)
{
    char dir[CLOSURE_PATH_MAX];
    const char *slash = std::strrchr(includer, '/');
    std::size_t dir_len = slash != nullptr ? static_cast<std::size_t>(slash - includer) + 1 : 0;
    std::memcpy(dir, includer, dir_len);
    dir[dir_len] = '\0';

    char beside[CLOSURE_PATH_MAX];
    bool have_beside = gen_closure_join(dir, name, beside);
    if (have_beside) {
        ClosureFile *file = file_at(beside);
        if (file->exists)
            return file;
    }
    char here[CLOSURE_PATH_MAX];
    if (!gen_closure_join("", name, here) || (have_beside && std::strcmp(here, beside) == 0))
        return nullptr;
    ClosureFile *file = file_at(here);
    return file->exists ? file : nullptr;
}

void push(ClosureFile *file, std::size_t &depth)
{
    if (depth == g_table.stack_capacity) {
        std::size_t capacity = g_table.stack_capacity == 0 ? 64 : g_table.stack_capacity * 2;
        g_table.stack = static_cast<ClosureFile **>(take(g_table.stack, capacity * sizeof(ClosureFile *)));
        g_table.stack_capacity = capacity;
    }
    g_table.stack[depth++] = file;
}

// Whether the first used bytes of path name a directory that is no link:
// only then does "dir/.." lead where dir's parent is, as the system takes it.
bool real_directory(char *path, std::size_t used)
{
    char kept = path[used];
    path[used] = '\0';
    bool plain = dos_is_directory(path);
    path[used] = kept;
    return plain;
}

}  // namespace

void gen_closure(const char *source, void (*each)(const char *path, void *data), void *data)
{
    char path[CLOSURE_PATH_MAX];
    if (!gen_closure_join("", source, path))
        return;
    unsigned long walk = ++g_table.walk;
    ClosureFile *start = file_at(path);
    start->walk = walk;
    std::size_t depth = 0;
    push(start, depth);
    while (depth > 0) {
        ClosureFile *file = g_table.stack[--depth];
        for (std::size_t at = 0; at < file->includes_size; at += std::strlen(file->includes + at) + 1) {
            ClosureFile *named = resolve(file->path, file->includes + at);
            if (named != nullptr && named->walk != walk) {
                named->walk = walk;
                push(named, depth);
            }
        }
    }
    for (std::size_t i = 0; i < g_table.count; ++i) {
        const ClosureFile *file = g_table.files[i];
        if (file != start && file->walk == walk)
            each(file->path, data);
    }
}

void gen_closure_reset()
{
    for (std::size_t i = 0; i < g_table.count; ++i) {
        mem_free(g_table.files[i]->path);
        mem_free(g_table.files[i]->includes);
        mem_free(g_table.files[i]);
    }
    mem_free(g_table.files);
    mem_free(g_table.stack);
    mem_free(g_table.buffer);
    g_table = ClosureTable{nullptr, 0, 0, nullptr, 0, nullptr, 0, 0};
}

bool gen_closure_join(const char *dir, const char *name, char *out)
{
    std::size_t dir_len = name[0] == '/' ? 0 : std::strlen(dir);
    std::size_t name_len = std::strlen(name);
    if (dir_len + name_len >= CLOSURE_PATH_MAX)
        return false;
    char whole[CLOSURE_PATH_MAX];
    std::memcpy(whole, dir, dir_len);
    std::memcpy(whole + dir_len, name, name_len + 1);

    // out grows component by component; root is where a ".." stops.
    std::size_t used = 0;
    std::size_t root = 0;
    if (whole[0] == '/')
        out[used++] = '/', root = 1;
    for (char *part = whole; *part != '\0';) {
        while (*part == '/')
            ++part;
        std::size_t len = std::strcspn(part, "/");
        if (len == 0 || (len == 1 && part[0] == '.')) {
            part += len;
            continue;
        }
        bool up = len == 2 && part[0] == '.' && part[1] == '.';
        std::size_t last = used;  // the start of out's last component
        while (last > root && out[last - 1] != '/')
            --last;
        if (up && used > root && !(used - last == 2 && out[last] == '.' && out[last + 1] == '.') &&
            real_directory(out, used)) {
            used = last > root ? last - 1 : root;
        } else if (!(up && root == 1 && used == root)) {
            if (used > root)
                out[used++] = '/';
            std::memcpy(out + used, part, len);
            used += len;
        }
        part += len;
    }
    out[used] = '\0';
    return true;
}
