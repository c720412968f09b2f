// The allocator seam: every allocation of the library and the generator goes
// through these calls, and they go through one table of operations. The
// table in force at start calls malloc, realloc and free; a test installs
// its own to count allocations or make them fail.
#pragma once
#include <cstddef>

void *mem_alloc(std::size_t size);
void *mem_calloc(std::size_t count, std::size_t size);
void *mem_realloc(void *block, std::size_t size);
void mem_free(void *block);

// The operations under mem_*. The calls above never pass a size of 0 (they
// ask for 1 byte instead), and mem_calloc is alloc followed by zeroing, so a
// table sees every allocation request (alloc, calloc, realloc) as one call of
// alloc or realloc; only a calloc whose count times size overflows fails with
// ENOMEM before it reaches the table. An entry that fails returns nullptr and leaves the block
// it was given untouched, as malloc and realloc do.
struct MemOps {
    void *(*alloc)(std::size_t size);
    void *(*realloc)(void *block, std::size_t size);
    void (*free)(void *block);
};

// The table that calls malloc, realloc and free.
extern const MemOps mem_system_ops;
// Makes ops the table in force (nullptr: mem_system_ops) and returns the one
// it replaces, so that a caller can forward to it and put it back.
const MemOps *mem_install(const MemOps *ops);
