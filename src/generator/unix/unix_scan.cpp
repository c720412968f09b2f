// The Unix makefile's scan, over the dependency closure of unix_deps, the
// C++ sources it leaves to others, and the note before the question on a C
// source that another file includes.
#include "generator/unix/unix_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/driver.h"
#include "generator/file_list.h"
#include "generator/messages.h"
#include "generator/state.h"
#include "generator/unix/unix_check.h"
#include "generator/unix/unix_deps.h"
#include "generator/unix/unix_state.h"
#include "platform/dos/find.h"
#include "support/exit_status.h"
#include "support/mem.h"

namespace {

// The C++ sources named in the final message, this many at most.
constexpr int CXX_NAMED = 2;

// The C++ sources met so far and the line that names them.
struct CxxNote {
    char line[UNIX_NOTES_SIZE];
    std::size_t used;
    int count;
};

void note_cxx(CxxNote &note, const char *name)
{
    if (++note.count > CXX_NAMED)
        return;
    gen_compose(note.line + note.used, sizeof note.line - note.used, note.count == 1 ? "C++, not built: %s" : ", %s",
                name);
    note.used = std::strlen(note.line);
}

// Whether a source found as *.C is C++ by the compiler's convention: an
// upper-case ".C" after a name that has lower-case letters (an all upper-case
// TOOL.C is a C file named as DOS names files).
bool cxx_by_case(const char *name)
{
    std::size_t len = std::strlen(name);
    if (len < 3 || std::strcmp(name + len - 2, ".C") != 0)
        return false;
    for (std::size_t i = 0; i + 2 < len; ++i)
        if (name[i] >= 'a' && name[i] <= 'z')
            return true;
    return false;
}

// Takes the C++ sources out of the inventory and names them, with those of
// the directory that the search does not list (*.cc, *.cpp, *.cxx in any
// case), in notes.
FileNode *take_out_cxx(FileNode *inventory, char *notes, std::size_t size)
{
    CxxNote note{};
    FileNode *p = inventory;
    while (p != nullptr) {
        FileNode *next = p->next;
        if (cxx_by_case(gen_open_name(p))) {
            note_cxx(note, gen_open_name(p));
            inventory = gen_remove_member(inventory, p);
        }
        p = next;
    }
    for (const char *pattern : {"*.CC", "*.CPP", "*.CXX"}) {
        DosSearch search{};
        if (dos_find_open(&search, pattern, 0) != 0) {
            if (errno == ENOMEM)
                gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
            continue;  // what cannot be listed is not named
        }
        while (const DosEntry *entry = dos_find_next(&search))
            note_cxx(note, entry->name);
        dos_find_close(&search);
    }
    if (note.count == 0)
        return inventory;
    if (note.count > CXX_NAMED)
        std::snprintf(note.line + note.used, sizeof note.line - note.used, " and %d more", note.count - CXX_NAMED);
    std::size_t used = std::strlen(notes);
    std::snprintf(notes + used, size - used, "%s.\n", note.line);
    return inventory;
}

// The scan's one pop-up: shown for the first file read, its text changed in
// place at most every SHOWN_EVERY hundredths of the clock after that.
constexpr std::uint32_t SHOWN_EVERY = 10;
// The clock's hundredths count modulo this (display/driver.h's drv_ticks).
constexpr std::uint32_t TICKS_MODULUS = 65535;
// The machine answers a third reading of the clock within one hundredth only
// when the next hundredth begins, so the scan reads it every stride files:
// the stride grows this many times when a reading finds the hundredth of the
// one before, and halves when readings lie more than SHOWN_EVERY apart.
constexpr std::size_t STRIDE_GROWTH = 16;

struct Shown {
    const char *const *names;
    std::size_t count;
    std::int16_t width;  // of the longest text
    bool up;
    bool timed;              // shown_at holds when the text on the screen came
    std::uint16_t shown_at;  // the clock when the text last changed
    std::uint16_t read_at;   // the clock's last reading
    std::size_t stride;      // files from one reading of the clock to the next
    std::size_t next;        // the file of the next reading
};

std::uint32_t ticks_between(std::uint16_t from, std::uint16_t to)
{
    return (to + TICKS_MODULUS - from) % TICKS_MODULUS;
}

void compose_reading(char *out, std::size_t size, const char *name, std::size_t at, std::size_t count)
{
    gen_compose(out, size, "Scanning %s", name);
    std::size_t used = std::strlen(out);
    std::snprintf(out + used, size - used, " (%zu of %zu)", at, count);
}

// The pop-up's width: its longest text, within the screen and its frame.
std::int16_t reading_width(const char *const *names, std::size_t count)
{
    std::size_t widest = 0;
    char message[GEN_MESSAGE_SIZE];
    for (std::size_t i = 0; i < count; ++i) {
        compose_reading(message, sizeof message, names[i], count, count);
        widest = std::max(widest, std::strlen(message));
    }
    auto room = static_cast<std::size_t>(drv_columns() > 2 ? drv_columns() - 2 : 1);
    return static_cast<std::int16_t>(std::min(widest, room));
}

void show_reading(std::size_t candidate, void *data)
{
    auto *shown = static_cast<Shown *>(data);
    char message[GEN_MESSAGE_SIZE];
    if (!shown->up) {
        compose_reading(message, sizeof message, shown->names[candidate], candidate + 1, shown->count);
        gen_status_sized(message, shown->width);
        shown->up = true;
        shown->next = candidate + shown->stride;
        return;
    }
    if (candidate < shown->next)
        return;
    std::uint16_t now = drv_ticks();
    if (shown->timed) {
        std::uint32_t since = ticks_between(shown->read_at, now);
        if (since == 0)
            shown->stride = std::min(shown->stride * STRIDE_GROWTH, shown->count);
        else if (since > SHOWN_EVERY && shown->stride > 1)
            shown->stride /= 2;
    }
    shown->read_at = now;
    shown->next = candidate + shown->stride;
    // The first reading after the frame's animation is when the text came.
    if (!shown->timed) {
        shown->timed = true;
        shown->shown_at = now;
        return;
    }
    if (ticks_between(shown->shown_at, now) < SHOWN_EVERY)
        return;
    compose_reading(message, sizeof message, shown->names[candidate], candidate + 1, shown->count);
    gen_status_text(message);
    shown->shown_at = now;
}

}  // namespace

FileNode *gen_unix_scan(UnixState *state, FileNode *inventory, const MakeSettings *settings)
{
    unix_deps_free(state->deps);
    state->deps = nullptr;
    state->notes[0] = '\0';
    inventory = take_out_cxx(inventory, state->notes, sizeof state->notes);
    std::size_t count = 0;
    for (const FileNode *p = inventory; p != nullptr; p = p->next)
        ++count;
    auto *names = static_cast<const char **>(mem_alloc((count > 0 ? count : 1) * sizeof(const char *)));
    if (names == nullptr)
        gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
    std::size_t i = 0;
    for (FileNode *p = inventory; p != nullptr; p = p->next) {
        p->deps_index = i;
        names[i++] = gen_open_name(p);
    }

    Shown shown{names, count, reading_width(names, count), false, false, 0, 0, 1, 0};
    UnixDepsProgress progress{show_reading, &shown};
    // Freed before any exit, so that a failure leaves nothing behind.
    auto *failure = static_cast<UnixDepsFailure *>(mem_alloc(sizeof(UnixDepsFailure)));
    if (failure == nullptr) {
        mem_free(names);
        gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
    }
    UnixDeps *deps = unix_deps_build(names, count, settings->obj_options, failure, &progress);
    mem_free(names);
    gen_status(nullptr);
    if (deps == nullptr) {
        char message[GEN_MESSAGE_SIZE];
        bool open_error = failure->status == UNIX_DEPS_OPEN_ERROR;
        if (open_error)
            gen_compose(message, sizeof message, "OPEN ERROR on %s", failure->name);
        mem_free(failure);
        if (open_error)
            gen_fail(message, EXIT_SOURCE_OPEN);
        gen_fail("MALLOC ERROR\n", EXIT_NODE_MEMORY);
    }
    mem_free(failure);
    state->deps = deps;

    FileNode *p = inventory;
    while (p != nullptr) {
        FileNode *next = p->next;
        // A file that defines main is most likely a program, a test one when
        // its name says so.
        p->guess = !unix_deps_defines_main(deps, p->deps_index) ? ProjectLibrary
                   : gen_unix_named_as_test(gen_open_name(p))   ? TestProgram
                                                                : ExeProgram;
        if (!unix_deps_asked(deps, p->deps_index))
            inventory = gen_remove_member(inventory, p);
        p = next;
    }
    return inventory;
}

void gen_unix_note_included(const UnixDeps *deps, const FileNode *record)
{
    if (deps == nullptr)
        return;
    const char *name = gen_open_name(record);
    std::size_t len = std::strlen(name);
    const char *includer = unix_deps_includer(deps, record->deps_index);
    if (includer == nullptr || len < 3 || name[len - 2] != '.' || (name[len - 1] != 'c' && name[len - 1] != 'C'))
        return;
    char message[GEN_MESSAGE_SIZE];
    gen_compose(message, sizeof message, "%s is included by ", name);
    std::size_t used = std::strlen(message);
    gen_compose(message + used, sizeof message - used, "%s", includer);
    used = std::strlen(message);
    std::snprintf(message + used, sizeof message - used,
                  ": it is asked about so that it is built; for a unity build, answer IGNORE THIS FILE.");
    gen_message(message);
}
