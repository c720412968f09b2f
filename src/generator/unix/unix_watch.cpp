// The watch over the makefile's directory, written as a shell loop that make
// runs as it reads the makefile, and the names an earlier makefile built
// that the clean rule keeps removing.
#include "generator/unix/unix_watch.h"

#include <cerrno>
#include <cstring>

#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/makefile_bytes.h"
#include "generator/messages.h"
#include "generator/state.h"
#include "generator/unix/unix_rerun.h"
#include "generator/unix/unix_targets.h"
#include "platform/dos/entry.h"
#include "platform/dos/find.h"
#include "support/exit_status.h"

namespace {

// The search's patterns, in its order; each matches either letter case.
const char *const PATTERNS[] = {"*.H", "*.C"};

// Both makes read "VAR != command" and run the command as they read it;
// '$' is doubled and '#' written "\#" in it, and each line but the last ends
// in a backslash.
const char WATCH_HEAD[] =
    "# Each make run names on standard error every *.c and *.h file added to this\n"
    "# directory or removed from it since braxol --unix wrote this makefile.\n"
    "BRAXOL_WATCH != for f in \\\n";
const char WATCH_GONE[] =
    "\tdo [ -f \"$$f\" ] || printf '%s: gone since this makefile was written; "
    "run braxol --unix to update it\\n' \"$$f\" >&2; done; \\\n"
    "\tfor f in *.[cChH]; do case $$f in *[[:cntrl:]]*|*\\\\*";
const char WATCH_NEW[] =
    ") continue;; esac; [ ! -f \"$$f\" ] || printf '%s: new since this makefile was written; "
    "run braxol --unix to update it\\n' \"$$f\" >&2; done; :\n"
    "\n\n";

// Whether the name can be written in the assignment for both makes.
bool watchable(const char *name)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != 0; ++p)
        if (*p < 0x20 || *p == 0x7F || *p == '\\')
            return false;
    return true;
}

// The name as one word of the assignment: in single quotes for the shell (a
// quote inside written '\''), each '$' doubled and each '#' behind a
// backslash for make.
void write_assigned_word(MakeOutput *output, const char *name)
{
    char chunk[256];
    std::size_t used = 0;
    chunk[used++] = '\'';
    for (const char *p = name; *p != '\0'; ++p) {
        if (used + 6 >= sizeof chunk) {
            chunk[used] = '\0';
            gen_write(output, chunk);
            used = 0;
        }
        if (*p == '\'') {
            std::memcpy(chunk + used, "'\\''", 4);
            used += 4;
            continue;
        }
        if (*p == '$' || *p == '#')
            chunk[used++] = *p == '$' ? '$' : '\\';
        chunk[used++] = *p;
    }
    chunk[used++] = '\'';
    chunk[used] = '\0';
    gen_write(output, chunk);
}

// The directory's *.c and *.h files as the search sees them, each name with
// its NUL, in the search's order.
void list_directory(Grow<char> *names)
{
    DosSearch search;
    for (const char *pattern : PATTERNS) {
        if (dos_find_open(&search, pattern, 0) != 0) {
            names->release();
            if (errno == ENOMEM)
                gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
            gen_fail("The directory cannot be read", EXIT_NO_SOURCES);
        }
        bool held = true;
        while (const DosEntry *entry = dos_find_next(&search))
            if (watchable(entry->name) && !names->append(entry->name, std::strlen(entry->name) + 1))
                held = false;
        dos_find_close(&search);
        if (!held) {
            names->release();
            gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
        }
    }
}

// Calls each(name) for every name of a block of NUL-ended names.
template <class Each> void each_name(const Grow<char> &names, Each each)
{
    for (std::size_t at = 0; at < names.size; at += std::strlen(names.data + at) + 1)
        each(names.data + at);
}

bool holds(const Grow<char> &names, const char *name)
{
    bool found = false;
    each_name(names, [&](const char *n) { found = found || std::strcmp(n, name) == 0; });
    return found;
}

bool add(Grow<char> *names, const char *name) { return names->append(name, std::strlen(name) + 1); }

// The programs, objects and header lists the job's makefile builds.
bool add_targets(const MakeJob *job, Grow<char> *names)
{
    char name[UNIX_NAME_SIZE];
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        if (!gen_compiled(p->disposition))
            continue;
        if (gen_linked(p->disposition)) {
            gen_unix_target_name(p, "", name);
            if (!add(names, name))
                return false;
        }
        for (const char *suffix : UNIX_OBJECT_SUFFIXES) {
            gen_unix_target_name(p, suffix, name);
            if (!add(names, name))
                return false;
        }
    }
    return true;
}

}  // namespace

void gen_unix_write_watch(MakeOutput *output)
{
    Grow<char> names;
    list_directory(&names);
    gen_write(output, WATCH_HEAD);
    each_name(names, [output](const char *name) {
        gen_write(output, "\t");
        gen_unix_write_assigned_word(output, name);
        gen_write(output, " \\\n");
    });
    gen_write(output, "\t; \\\n");
    gen_write(output, WATCH_GONE);
    each_name(names, [output](const char *name) {
        gen_write(output, "|\\\n\t");
        gen_unix_write_assigned_word(output, name);
    });
    gen_write(output, WATCH_NEW);
    names.release();
}

void gen_unix_find_left(const UnixRecall *recall, const MakeJob *job, Grow<char> *left)
{
    left->release();
    Grow<char> targets;
    bool held = add_targets(job, &targets);
    each_name(recall->built, [&](const char *name) {
        if (held && !holds(targets, name) && !holds(*left, name) && dos_is_regular(name))
            held = add(left, name);
    });
    targets.release();
    if (!held) {
        left->release();
        gen_fail("MALLOC ERROR\n", EXIT_NAME_MEMORY);
    }
}

void gen_unix_write_assigned_word(MakeOutput *output, const char *name) { write_assigned_word(output, name); }
