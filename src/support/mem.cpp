// The allocator seam over a replaceable table of operations.
#include "support/mem.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
void *system_alloc(std::size_t size) { return std::malloc(size); }
void *system_realloc(void *block, std::size_t size) { return std::realloc(block, size); }
void system_free(void *block) { std::free(block); }
}  // namespace

const MemOps mem_system_ops = {
    .alloc = system_alloc,
    .realloc = system_realloc,
    .free = system_free,
};

namespace {
// Never null, because mem_install turns a null table into mem_system_ops; the mem_* calls rely on
// that and use it without a check.
const MemOps *g_ops = &mem_system_ops;
}  // namespace

const MemOps *mem_install(const MemOps *ops)
{
    const MemOps *previous = g_ops;
    g_ops = ops ? ops : &mem_system_ops;
    return previous;
}

void *mem_alloc(std::size_t size) { return g_ops->alloc(size == 0 ? 1 : size); }

void *mem_calloc(std::size_t count, std::size_t size)
{
    if (count == 0)
        count = 1;
    if (size == 0)
        size = 1;
    // Dividing keeps the test itself from wrapping, and size is at least 1 by now. With size
    // SIZE_MAX / 2 the quotient is 2, so a count of 3 is refused.
    if (count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    void *block = g_ops->alloc(count * size);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

// A realloc to size 0 may free the block and return null, which a caller would take for a failure
// that left the block its own.
void *mem_realloc(void *block, std::size_t size) { return g_ops->realloc(block, size == 0 ? 1 : size); }

void mem_free(void *block) { g_ops->free(block); }
