// The Unix format's state for one run: made empty, let go with what it holds.
#include "generator/unix/unix_state.h"

#include <cerrno>
#include <new>

#include "generator/messages.h"
#include "generator/unix/unix_deps.h"
#include "generator/unix/unix_leftovers.h"
#include "platform/dos/entry.h"
#include "platform/dos/file.h"
#include "support/exit_status.h"
#include "support/mem.h"

UnixState *gen_unix_start()
{
    void *memory = mem_alloc(sizeof(UnixState));
    if (memory == nullptr)
        gen_abort("MALLOC ERROR\n");
    auto *state = new (memory) UnixState{};
    // Before the record is read: two runs at once would both start from the
    // same makefile, and the second would replace what the first placed.
    // A directory that cannot be locked (no read permission, say) is worked
    // in unlocked, as before.
    state->lock = dos_lock_directory();
    if (state->lock < 0 && errno == EWOULDBLOCK) {
        gen_unix_release(state);
        gen_fail(
            "Another braxol --unix is working in this directory. Nothing was changed; run it again once "
            "that one has ended.",
            EXIT_BUSY);
    }
    gen_unix_remove_leftovers();
    return state;
}

void gen_unix_release(UnixState *state)
{
    if (state == nullptr)
        return;
    gen_unix_forget(&state->recall);
    unix_deps_free(state->deps);
    gen_unix_compdb_release(&state->compdb);
    if (state->lock >= 0)
        dos_close(state->lock);
    state->~UnixState();
    mem_free(state);
}
