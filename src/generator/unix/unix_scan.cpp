// The Unix makefile's scan, over the dependency closure of unix_deps.
#include "generator/unix/unix_scan.h"

#include "generator/file_list.h"
#include "generator/messages.h"
#include "generator/state.h"
#include "generator/unix/unix_deps.h"
#include "generator/unix/unix_state.h"
#include "support/exit_status.h"
#include "support/mem.h"

namespace {

struct Shown {
    const char *const *names;
};

void show_reading(std::size_t candidate, void *data)
{
    const auto *shown = static_cast<const Shown *>(data);
    char message[GEN_MESSAGE_SIZE];
    gen_compose(message, sizeof message, "Scanning %s", shown->names[candidate]);
    gen_status(message);
}

}  // namespace

FileNode *gen_unix_scan(UnixState *state, FileNode *inventory, const MakeSettings *settings)
{
    unix_deps_free(state->deps);
    state->deps = nullptr;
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

    Shown shown{names};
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
            gen_compose(message, sizeof message, "OPEN ERROR on %s\r\n", failure->name);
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
        // A file that defines main is most likely a program.
        p->guess = unix_deps_defines_main(deps, p->deps_index) ? ExeProgram : ProjectLibrary;
        if (!unix_deps_asked(deps, p->deps_index))
            inventory = gen_remove_member(inventory, p);
        p = next;
    }
    return inventory;
}
