// The Unix dependency closure built: the options read, each candidate and
// each file it includes followed once, the graph finished; what it tells.
#include "generator/unix/unix_deps.h"

#include "generator/unix/unix_deps_internal.h"
#include "support/mem.h"

using namespace unix_deps_internal;

namespace {

// Runs the stages in order: options, candidates, the queue of contexts, then the edges and the
// choice of whom to ask about. The first stage that fails ends the build with false.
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
        if (!read_candidate(b, candidates[c]))
            return false;
    }
    // The queue is read by a moving head, and its size is checked again each round, so contexts
    // added during the loop are followed too.
    while (b.queue_head < b.queue.size) {
        std::uint32_t context = b.queue[b.queue_head++];
        // Cleared before follow runs, so the flag marks only contexts still waiting their turn.
        b.contexts[context].queued = false;
        if (!follow(b, context))
            return false;
    }
    std::size_t n = d.files.size;
    // Room for one entry per file is taken now, while running out of memory can still be reported;
    // unix_deps_each allocates nothing.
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
    // Released whether or not the build worked, and before deps, which the builder points to, can
    // be freed.
    release_builder(b);
    if (!built) {
        unix_deps_free(deps);
        return nullptr;
    }
    return deps;
}

bool unix_deps_asked(const UnixDeps *deps, std::size_t candidate) { return deps->asked[candidate]; }

const char *unix_deps_includer(const UnixDeps *deps, std::size_t candidate)
{
    std::uint32_t file = deps->includer[candidate];
    // The name lies in the strings deps holds, so it must not be used after unix_deps_free.
    return file == NONE ? nullptr : deps->strings.data + deps->files[file].name;
}

bool unix_deps_defines_main(const UnixDeps *deps, std::size_t candidate)
{
    // Candidate numbers and file numbers differ; candidate_file maps the first to the second.
    return deps->files[deps->candidate_file[candidate]].defines_main;
}

bool unix_deps_too_large(const UnixDeps *deps, std::size_t candidate)
{
    return deps->files[deps->candidate_file[candidate]].too_large;
}
