// The allocator seam: every allocation of the library and the generator goes
// through these calls, so that tests can make the nth one fail.
#pragma once
#include <cstddef>

void *mem_alloc(std::size_t size);
void *mem_calloc(std::size_t count, std::size_t size);
void *mem_realloc(void *block, std::size_t size);
void mem_free(void *block);

// Test controls. mem_fail_after(n): the next n allocations succeed and every
// one after them fails (n < 0 turns failures off). mem_fail_nth(n): only the
// nth allocation from now fails (1 = the next one).
void mem_fail_after(long n);
void mem_fail_nth(long n);
void mem_fail_off();
// Number of allocation requests (alloc, calloc, realloc) made so far.
long mem_alloc_count();
