// The Unix format's state for one run: made empty, let go with what it holds.
#include "generator/unix/unix_state.h"

#include <new>

#include "generator/messages.h"
#include "generator/unix/unix_deps.h"
#include "support/mem.h"

UnixState *gen_unix_start()
{
    void *memory = mem_alloc(sizeof(UnixState));
    if (memory == nullptr)
        gen_abort("MALLOC ERROR\n");
    return new (memory) UnixState{};
}

void gen_unix_release(UnixState *state)
{
    if (state == nullptr)
        return;
    gen_unix_forget(&state->recall);
    unix_deps_free(state->deps);
    gen_unix_compdb_release(&state->compdb);
    state->~UnixState();
    mem_free(state);
}
